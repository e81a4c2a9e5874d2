#pragma once
// The line's vertices from the values. The plain line is built straight into the buffer the GPU
// draws from, so that its bytes are written once. The logarithmic axis and the history read the
// line back after it is built, which mapped memory makes slow on a graphics card: they build it in
// the frame's block, and so does a frame without a buffer yet.
#include "scene/FrequencyLineMesh.h"
#include "view/frame/FrameStage.h"

namespace ondavix {

class LineVerticesStage final : public FrameStage {
public:
    StageResult Run(LineFrame& frame) override {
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
};

} // namespace ondavix
