#pragma once
// The source's values kept aside when the frame changes them before drawing (a weighting, a level
// offset, bands), so that a frame drawn again for new options (the source has nothing new) starts
// from them and not from values already changed once. A frame that changes nothing lets them go:
// the values drawn are the source's then.
#include "view/frame/DrawnLine.h"
#include "view/frame/FrameStage.h"

namespace ondavix {

class KeepSourceValuesStage final : public FrameStage {
public:
    explicit KeepSourceValuesStage(DrawnLine& drawn) : drawn_(drawn) {}

    StageResult Process(LineFrame& frame) override {
        if (frame.shape.LevelGain() || frame.shape.bandsPerOctave != 0) {
            drawn_.KeepSource(frame.values);
            kept_ = true;
        } else if (kept_) {
            drawn_.DropSource();
            kept_ = false;
        }
        return StageResult::Continue;
    }

private:
    DrawnLine& drawn_;
    bool kept_ = false;
};

} // namespace ondavix
