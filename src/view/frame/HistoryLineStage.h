#pragma once
// The history's new line: the frame's line (or bars) written into the next slot of the ring of
// recent lines on the device, the ring started afresh when the number of lines, the FFT size, the
// axis or the bands change. Without history the ring is let go. A ring the device refused is asked
// for again only for another shape, another device, or history turned off and on.
#include <algorithm>
#include <optional>

#include "view/frame/FrameStage.h"

namespace ondavix {

class HistoryLineStage final : public FrameStage {
public:
    StageResult Run(LineFrame& frame) override {
        VertexBufferRef& ring = frame.buffers.history;
        LineHistoryRing& state = frame.drawing.history;
        if (frame.options.historyLines <= 0) {
            ring.reset();
            state.refused = false; // history asked for again is tried again
            return StageResult::Continue;
        }
        const auto slots = static_cast<std::uint32_t>(frame.options.historyLines) + 1; // the newest and those behind
        const auto lineVertices = static_cast<std::uint32_t>(frame.vertices.size());
        const bool sameShape = state.slots == slots && state.lineVertices == lineVertices && axis_ == frame.axis &&
                               bandsPerOctave_ == frame.options.bandsPerOctave;
        if (!sameShape || (!ring && !state.refused)) {
            ring.reset(); // the old ring goes before a new one takes its memory
            ring = frame.device.CreateLineHistory(slots, lineVertices);
            state.refused = !ring;
            state.slots = slots;
            state.lineVertices = lineVertices;
            state.newest = slots - 1;
            state.filled = 0;
            axis_ = frame.axis;
            bandsPerOctave_ = frame.options.bandsPerOctave;
        }
        if (!ring) return StageResult::Continue; // the view draws without its history
        const std::uint32_t slot = (state.newest + 1) % slots;
        if (!frame.device.WriteHistoryLine(*ring, slot, frame.vertices)) return StageResult::Continue;
        state.newest = slot;
        state.filled = std::min(state.filled + 1, slots);
        return StageResult::Continue;
    }

private:
    std::optional<LogFrequencyAxis> axis_; // the axis of the lines in the ring
    int bandsPerOctave_ = 0;               // and their bands (0: lines, not bars)
};

} // namespace ondavix
