#pragma once
// Attack and release smoothing of the values over time, when the options ask for it; without it
// the state is dropped, so that smoothing switched on again starts from the values themselves.
#include "audio/MagnitudeSmoothing.h"
#include "view/frame/FrameStage.h"

namespace ondavix {

class SmoothingStage final : public FrameStage {
public:
    StageResult Process(LineFrame& frame) override {
        if (frame.settings.options.Smoothing()) {
            smoothing_.Apply(frame.values, frame.settings.options.attackMs, frame.settings.options.releaseMs, frame.elapsedMs);
        } else {
            smoothing_.Reset();
        }
        return StageResult::Continue;
    }

private:
    MagnitudeSmoothing smoothing_;
};

} // namespace ondavix
