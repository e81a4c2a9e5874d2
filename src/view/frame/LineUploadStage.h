#pragma once
// The line built in the frame's block written to its buffer, which is made with it the first time
// and made anew when the block holds another number of vertices (bars that need more than the
// line, or the line again after them). A failed map keeps the previous line; a buffer that cannot
// be made fails the frame unless errors are suppressed.
#include "base/OndavixError.h"
#include "view/frame/FrameStage.h"

namespace ondavix {

class LineUploadStage final : public FrameStage {
public:
    StageResult Process(LineFrame& frame) override {
        if (frame.lineInBuffer) return StageResult::Continue;
        VertexBufferRef& buffer = frame.buffers.line;
        if (buffer && frame.drawing.lineBufferVertices == frame.vertices.size()) {
            frame.device.WriteDynamicVertexBuffer(*buffer, frame.vertices);
        } else {
            buffer.reset(); // the old buffer goes before a new one takes its memory
            buffer = frame.device.CreateDynamicVertexBuffer(frame.vertices);
            frame.drawing.lineBufferVertices = frame.vertices.size();
            if (!buffer && !frame.settings.suppressErrors) throw OndavixError("Error: CreateBuffer() FFT vertexes.");
        }
        return StageResult::Continue;
    }
};

} // namespace ondavix
