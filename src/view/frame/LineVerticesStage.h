#pragma once
// The line's vertices from the values. The plain line is built straight into the buffer the GPU
// draws from, so that its bytes are written once. The logarithmic axis and the history read the
// line back after it is built, which mapped memory makes slow on a graphics card: they build it in
// the frame's block, and so does a frame without a buffer yet. With bands the values are the bands':
// each is a bar from its lower to its upper edge on the frame's axis, built in the block.
#include <algorithm>
#include <vector>

#include "scene/BandBarMesh.h"
#include "scene/FrequencyLineMesh.h"
#include "view/frame/FrameStage.h"

namespace ondavix {

class LineVerticesStage final : public FrameStage {
public:
    StageResult Run(LineFrame& frame) override {
        if (!frame.bands.empty()) return BuildBars(frame);
        frame.drawing.bars.clear();
        const std::span<const float> values = frame.values;
        const double amplitude = frame.amplitude;
        const std::uint8_t scheme = frame.spectrumColor;
        const bool suppressErrors = frame.suppressErrors;
        const auto build = [&](std::span<TColorVertex> out) {
            BuildSpectrumVertices(values, amplitude, scheme, suppressErrors, out);
        };
        const bool readBack = frame.axis.has_value() || frame.options.historyLines > 0;
        VertexBufferRef& buffer = frame.buffers.line;
        frame.lineInBuffer = buffer && !readBack;
        if (frame.lineInBuffer) {
            // A failed map keeps the previous line; the line is still built, so that a failing
            // vertex is reported as in any other frame.
            if (!frame.device.FillDynamicVertexBuffer(*buffer, frame.vertices.size(), build)) build(frame.vertices);
        } else {
            build(frame.vertices);
        }
        return StageResult::Continue;
    }

private:
    static StageResult BuildBars(LineFrame& frame) {
        std::vector<BarSpan>& bars = frame.drawing.bars;
        bars.clear();
        const double xStep = SpectrumXStep(frame.fftSize);
        // Within the stretch the line spans (values 1 to fftSize - 2): a band reaching past half the
        // sample rate, or below the axis's low end, ends where the line does.
        const double first = xStep;
        const double last = (static_cast<double>(frame.fftSize) - 2.0) * xStep;
        const auto x = [&](double hertz) {
            const double at = frame.axis ? LogAxisX(*frame.axis, hertz) : hertz / frame.bandBinHz * xStep;
            return static_cast<float>(std::clamp(at, first, last));
        };
        for (const OctaveBand& band : frame.bands) {
            bars.push_back(BarSpan{x(band.lowHz), x(band.highHz), band.highHz - band.lowHz < frame.bandBinHz});
        }
        BuildBarVertices(frame.values, bars, frame.amplitude, frame.spectrumColor, frame.vertices);
        frame.lineInBuffer = false;
        return StageResult::Continue;
    }
};

} // namespace ondavix
