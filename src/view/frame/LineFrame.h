#pragma once
// One frame on its way through the stages of a FramePipeline. What the view gives it and where the
// results go stay the same for the whole frame. The settings it is drawn with and its shape are
// taken once, by FrameSettingsStage, and only read after it. The rest is handed from stage to stage;
// each field says which stage writes it and which read it, in the order FramePipeline.cpp runs them.
#include <chrono>
#include <cstdint>
#include <span>

#include "audio/OctaveBands.h"
#include "scene/BandBarMesh.h"
#include "scene/ColorVertex.h"
#include "scene/FrameTransforms.h"
#include "view/RenderBackend.h"
#include "view/frame/FrameBuffers.h"
#include "view/frame/FrameDrawing.h"
#include "view/frame/FrameInputs.h"
#include "view/frame/FrameSettings.h"
#include "view/frame/FrameShape.h"

namespace ondavix {

// What the line (or the bars) and the peak line are built from: the values and held peaks as
// heights at an amplitude. On the linear scale these are the treated values at the stored
// amplitude; on the decibel scale the heights of their levels at amplitude 1.
struct LineHeights {
    std::span<const float> values;
    std::span<const float> peaks;
    double amplitude = 1.0;
};

struct LineFrame {
    LineFrame(FrameInputs& frameInputs, IRenderer& frameDevice, FrameBuffers frameBuffers, FrameDrawing& frameDrawing)
        : inputs(frameInputs), device(frameDevice), buffers(frameBuffers), drawing(frameDrawing) {}

    // The view's side: asked by the stages up to FrameSettingsStage only (the blocks, the source,
    // the settings).
    FrameInputs& inputs;
    IRenderer& device;
    FrameBuffers buffers;
    FrameDrawing& drawing;
    std::uint32_t fftSize = 0; // the view's FFT size as the frame started (the pipeline)

    // FrameSettingsStage: the settings, the shape of the frame (its frequencies among it) and the
    // stretch of model x that zoom and scroll show. Read by every stage after it.
    FrameSettings settings;
    FrameShape shape;
    LineStretch shown;

    // FrameBlocksStage: the frame's block of fftSize values. SourceValuesStage fills it,
    // LevelGainStage changes it in place, OctaveBandsStage hands on its bands' values instead
    // (one a band), which SmoothingStage changes in place. Read by PeakHold, KeepSourceValues,
    // PublishDrawnLine, LineChange and LevelHeight.
    std::span<float> values;
    // ElapsedTimeStage: when the line was taken (read by LineChange) and the time since the previous
    // line (read by Smoothing and PeakHold).
    std::chrono::steady_clock::time_point time{};
    double elapsedMs = 0.0;
    // OctaveBandsStage: the bands the values are of (empty: the values are bins), and the bins' width
    // they were summed from. Read by PublishDrawnLine, LineVertices, AxisPlacement and PeakLine.
    std::span<const OctaveBand> bands;
    double bandBinHz = 0.0;
    // PeakHoldStage: the held peaks, when peak hold is on. Read by PublishDrawnLine, LineChange and
    // LevelHeight.
    std::span<const float> peaks;
    // LevelHeightStage: what the line and the peak line are built from. Read by LineVertices and
    // PeakLine.
    LineHeights line;
    // FrameBlocksStage: the block of fftSize - 1 vertices the line is built in off the device;
    // LineVerticesStage hands on a block of its own when the bars need more. Read by AxisPlacement,
    // LineUpload, PeakLine (its size) and HistoryLine.
    std::span<TColorVertex> vertices;
    // LineVerticesStage: the line was built straight into its buffer (read by AxisPlacement and
    // LineUpload), and with bands the bars cut to the shown stretch, as drawn (read by PeakLine).
    bool lineInBuffer = false;
    std::span<const BarSpan> shownBars;
};

} // namespace ondavix
