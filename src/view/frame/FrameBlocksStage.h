#pragma once
// The frame's blocks for its FFT size: the values and the line's vertices. Both live as long as the
// FFT size does: at the largest size, fresh blocks every frame cost more than building the line
// (fresh zeroed pages from the heap each time). A block that cannot be had ends the frame, or
// fails it when errors are not suppressed (the settings are not taken yet: the view's are asked).
#include <new>
#include <string>
#include <vector>

#include "base/OndavixError.h"
#include "view/frame/FrameStage.h"

namespace ondavix {

class FrameBlocksStage final : public FrameStage {
public:
    StageResult Process(LineFrame& frame) override {
        const std::uint32_t size = frame.fftSize;
        const std::size_t vertexCount = size - 1;
        if (vertices_.size() != vertexCount) {
            try {
                vertices_ = std::vector<TColorVertex>(vertexCount);
            } catch (const std::bad_alloc&) {
                if (frame.inputs.Settings().suppressErrors) return StageResult::EndFrame;
                throw OndavixError("Error: Exception: PFFTVertexes GetMem: " +
                                   std::to_string(vertexCount * sizeof(TColorVertex)));
            }
        }
        if (values_.size() != size) {
            try {
                values_ = std::vector<float>(size);
            } catch (const std::bad_alloc&) {
                if (frame.inputs.Settings().suppressErrors) return StageResult::EndFrame;
                throw OndavixError("Error: Exception: BASS_ChannelGetData()");
            }
        }
        frame.values = values_;
        frame.vertices = vertices_;
        return StageResult::Continue;
    }

private:
    std::vector<float> values_;
    std::vector<TColorVertex> vertices_;
};

} // namespace ondavix
