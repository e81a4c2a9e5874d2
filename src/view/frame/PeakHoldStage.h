#pragma once
// The recent maxima of the values, when the options ask for them; without peak hold they are
// dropped, so that it starts afresh when switched on again.
#include "audio/PeakHold.h"
#include "view/frame/FrameStage.h"

namespace ondavix {

class PeakHoldStage final : public FrameStage {
public:
    StageResult Process(LineFrame& frame) override {
        if (frame.settings.options.peakHold) {
            peakHold_.Update(frame.values, frame.settings.options.peakHoldMs, frame.settings.options.peakFallDbPerSecond,
                             frame.elapsedMs);
            frame.peaks = peakHold_.Peaks();
        } else {
            peakHold_.Reset();
            frame.peaks = {};
        }
        return StageResult::Continue;
    }

private:
    PeakHold peakHold_;
};

} // namespace ondavix
