#pragma once
// The values as the line shows them (after their treatment), their held peaks and their axis, for
// the window thread and the host's spectrum.
#include "view/frame/DrawnLine.h"
#include "view/frame/FrameStage.h"

namespace ondavix {

class PublishDrawnLineStage final : public FrameStage {
public:
    explicit PublishDrawnLineStage(DrawnLine& drawn) : drawn_(drawn) {}

    StageResult Process(LineFrame& frame) override {
        drawn_.Publish(frame.values, frame.shape.mapping, frame.peaks, frame.bands);
        return StageResult::Continue;
    }

private:
    DrawnLine& drawn_;
};

} // namespace ondavix
