#pragma once
// The line's vertices moved from their linear places to their places on the frame's axis; nothing
// to do on the linear scale, or for a line built straight into its buffer (only a linear line is),
// or for bars, which are built in their places.
#include "view/frame/FrameStage.h"

namespace ondavix {

class AxisPlacementStage final : public FrameStage {
public:
    StageResult Process(LineFrame& frame) override {
        const std::optional<LogFrequencyAxis>& axis = frame.shape.mapping.Axis();
        if (axis && !frame.lineInBuffer && frame.bands.empty()) PlaceOnLogAxis(*axis, frame.vertices);
        return StageResult::Continue;
    }
};

} // namespace ondavix
