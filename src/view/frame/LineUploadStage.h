#pragma once
// The line built in the frame's block written to its buffer, which is made with it the first time.
// A failed map keeps the previous line; a buffer that cannot be made fails the frame unless errors
// are suppressed.
#include "base/OndavixError.h"
#include "view/frame/FrameStage.h"

namespace ondavix {

class LineUploadStage final : public FrameStage {
public:
    StageResult Run(LineFrame& frame) override {
        if (frame.lineInBuffer) return StageResult::Continue;
        VertexBufferRef& buffer = frame.buffers.line;
        if (buffer) {
            frame.device.WriteDynamicVertexBuffer(*buffer, frame.vertices);
        } else {
            buffer = frame.device.CreateDynamicVertexBuffer(frame.vertices);
            if (!buffer && !frame.suppressErrors) throw OndavixError("Error: CreateBuffer() FFT vertexes.");
        }
        return StageResult::Continue;
    }
};

} // namespace ondavix
