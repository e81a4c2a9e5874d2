#pragma once
// The history's new line: the frame's line (or bars) written into the next slot of the ring of
// recent lines on the device, the ring started afresh when the number of lines, the FFT size, the
// axis or the bands change (the stage takes the frame's axis and bands when it is prepared).
// Without history the ring is let go. A ring the device refused is asked for again only for another
// shape, another device, or history turned off and on.
#include <algorithm>
#include <optional>

#include "view/frame/FrameStage.h"

namespace ondavix {

class HistoryLineStage final : public FrameStage {
public:
    void Prepare(const FrameShape& shape) override { linesOf_ = LinesOf{shape.mapping.Axis(), shape.bandsPerOctave}; }

    StageResult Process(LineFrame& frame) override {
        VertexBufferRef& ring = frame.buffers.history;
        LineHistoryRing& state = frame.drawing.history;
        if (frame.settings.options.historyLines <= 0) {
            ring.reset();
            state.refused = false; // history asked for again is tried again
            return StageResult::Continue;
        }
        const auto slots = static_cast<std::uint32_t>(frame.settings.options.historyLines) + 1; // the newest and those behind
        const auto lineVertices = static_cast<std::uint32_t>(frame.vertices.size());
        const bool sameShape = state.slots == slots && state.lineVertices == lineVertices && ringOf_ == linesOf_;
        if (!sameShape || (!ring && !state.refused)) {
            ring.reset(); // the old ring goes before a new one takes its memory
            ring = frame.device.CreateLineHistory(slots, lineVertices);
            state.refused = !ring;
            state.slots = slots;
            state.lineVertices = lineVertices;
            state.newest = slots - 1;
            state.filled = 0;
            ringOf_ = linesOf_;
        }
        if (!ring) return StageResult::Continue; // the view draws without its history
        const std::uint32_t slot = (state.newest + 1) % slots;
        if (!frame.device.WriteHistoryLine(*ring, slot, frame.vertices)) return StageResult::Continue;
        state.newest = slot;
        state.filled = std::min(state.filled + 1, slots);
        return StageResult::Continue;
    }

private:
    // What a line stands on: its axis and its bands (0: a line, not bars).
    struct LinesOf {
        std::optional<LogFrequencyAxis> axis;
        int bandsPerOctave = 0;
        bool operator==(const LinesOf&) const = default;
    };
    LinesOf linesOf_; // the frame's lines, as the stage was prepared
    LinesOf ringOf_;  // the lines in the ring
};

} // namespace ondavix
