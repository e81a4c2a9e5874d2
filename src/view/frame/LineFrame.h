#pragma once
// One frame on its way through the stages of a FramePipeline: what the view gives it, what each
// stage adds for the stages after it, and where the results go.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "audio/OctaveBands.h"
#include "scene/BandBarMesh.h"
#include "scene/ColorVertex.h"
#include "scene/FrameTransforms.h"
#include "scene/FrequencyMapping.h"
#include "scene/LogFrequencyAxis.h"
#include "view/RenderBackend.h"
#include "view/ViewOptions.h"
#include "view/frame/FrameDrawing.h"
#include "view/frame/FrameInputs.h"

namespace ondavix {

// The view's buffers on the renderer's device; a stage makes one that is missing.
struct FrameBuffers {
    VertexBufferRef& line;
    VertexBufferRef& peak;
    VertexBufferRef& history;
};

struct LineFrame {
    LineFrame(FrameInputs& frameInputs, IRenderer& frameDevice, FrameBuffers frameBuffers, FrameDrawing& frameDrawing)
        : inputs(frameInputs), device(frameDevice), buffers(frameBuffers), drawing(frameDrawing) {}

    FrameInputs& inputs;
    IRenderer& device;
    FrameBuffers buffers;
    FrameDrawing& drawing;

    std::uint32_t fftSize = 0;            // the view's FFT size as the frame started
    std::span<float> values;              // fftSize values, treated in place by the value stages
    // The line built off the device: fftSize - 1 vertices, or with bands as many as the bars take
    // when that is more.
    std::span<TColorVertex> vertices;
    ViewOptions options;
    double amplitude = 1.0;               // stored amplitude
    std::uint8_t spectrumColor = 0;
    bool suppressErrors = false;
    FrequencyMapping mapping;             // the frame's frequencies: its rate, size, scale and range
    double elapsedMs = 0.0;               // since the previous line
    std::chrono::steady_clock::time_point time{}; // when the line was taken
    std::span<const float> peaks;         // the held peaks, when peak hold is on
    std::optional<LogFrequencyAxis> axis; // where the line goes when not linear
    bool lineInBuffer = false;            // the line was built straight into its buffer
    std::span<const OctaveBand> bands;    // the bands the values are of; empty: the values are bins
    double bandBinHz = 0.0;               // the bins' width the bands were summed from
    LineStretch shown;                    // the stretch of model x zoom and scroll show
    std::span<const BarSpan> shownBars;   // with bands: the bars cut to that stretch, as drawn
};

} // namespace ondavix
