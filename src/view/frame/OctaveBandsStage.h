#pragma once
// Fractional-octave bands, when the options ask for them: the bins' values summed as power into
// the bands of BandsPerOctave per octave (base ten, IEC 61260-1) whose mid-band frequencies lie
// between the low frequency and the high one (half the sample rate for 0). From here on the frame's
// values are the bands' (smoothed, held and drawn as they are), and frame.bands says which. The
// bands are made when the stage is prepared for a shape of frame. Without bands the values pass
// untouched.
#include <vector>

#include "audio/OctaveBands.h"
#include "view/frame/FrameStage.h"

namespace ondavix {

class OctaveBandsStage final : public FrameStage {
public:
    void Prepare(const FrameShape& shape) override {
        active_ = shape.bandsPerOctave != 0;
        binHz_ = shape.mapping.BinHz();
        bands_.clear();
        if (active_) {
            bands_ = OctaveBandsBetween(shape.bandsPerOctave, shape.mapping.RangeLowHz(), shape.mapping.RangeHighHz());
        }
        values_.resize(bands_.size());
    }

    StageResult Process(LineFrame& frame) override {
        frame.bands = {};
        if (!active_) return StageResult::Continue;
        SumBandMagnitudes(frame.values, binHz_, bands_, values_);
        frame.values = values_;
        frame.bands = bands_;
        frame.bandBinHz = binHz_;
        return StageResult::Continue;
    }

private:
    bool active_ = false;
    double binHz_ = 0.0;
    std::vector<OctaveBand> bands_;
    std::vector<float> values_;
};

} // namespace ondavix
