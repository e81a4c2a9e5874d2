#pragma once
// The history's new line: the frame's line written into the next slot of the ring of recent lines
// on the device, the ring started afresh when the number of lines, the FFT size or the axis
// changes. Without history the ring is let go.
#include <algorithm>
#include <optional>

#include "view/frame/FrameStage.h"

namespace ondavix {

class HistoryLineStage final : public FrameStage {
public:
    StageResult Run(LineFrame& frame) override {
        VertexBufferRef& ring = frame.buffers.history;
        if (frame.options.historyLines <= 0) {
            ring.reset();
            return StageResult::Continue;
        }
        LineHistoryRing& state = frame.drawing.history;
        const auto slots = static_cast<std::uint32_t>(frame.options.historyLines) + 1; // the newest and those behind
        const auto lineVertices = static_cast<std::uint32_t>(frame.vertices.size());
        if (!ring || state.slots != slots || state.lineVertices != lineVertices || axis_ != frame.axis) {
            ring = frame.device.CreateLineHistory(slots, lineVertices);
            state.slots = slots;
            state.lineVertices = lineVertices;
            state.newest = slots - 1;
            state.filled = 0;
            axis_ = frame.axis;
            if (!ring) return StageResult::Continue; // the view draws without its history
        }
        const std::uint32_t slot = (state.newest + 1) % slots;
        if (!frame.device.WriteHistoryLine(*ring, slot, frame.vertices)) return StageResult::Continue;
        state.newest = slot;
        state.filled = std::min(state.filled + 1, slots);
        return StageResult::Continue;
    }

private:
    std::optional<LogFrequencyAxis> axis_; // the axis of the lines in the ring
};

} // namespace ondavix
