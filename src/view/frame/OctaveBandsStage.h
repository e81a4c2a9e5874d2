#pragma once
// Fractional-octave bands, when the options ask for them: the bins' values summed as power into
// the bands of BandsPerOctave per octave (base ten, IEC 61260-1) whose mid-band frequencies lie
// between the low frequency and the high one (half the sample rate for 0). From here on the frame's
// values are the bands' (smoothed, held and drawn as they are), and frame.bands says which. The
// bands are kept while the count, the ends, the rate and the FFT size stay. Without bands the
// values pass untouched.
#include <vector>

#include "audio/OctaveBands.h"
#include "view/frame/FrameStage.h"

namespace ondavix {

class OctaveBandsStage final : public FrameStage {
public:
    StageResult Run(LineFrame& frame) override {
        frame.bands = {};
        if (frame.options.bandsPerOctave == 0) {
            bands_.clear();
            key_ = Key{};
            return StageResult::Continue;
        }
        const double binHz = frame.mapping.BinHz();
        const Key key{frame.options.bandsPerOctave, frame.options.lowFrequency, frame.options.highFrequency, binHz};
        if (!(key == key_)) {
            key_ = key;
            bands_ = OctaveBandsBetween(key.bandsPerOctave, frame.options.lowFrequency, frame.mapping.RangeHighHz());
        }
        values_.resize(bands_.size());
        SumBandMagnitudes(frame.values, binHz, bands_, values_);
        frame.values = values_;
        frame.bands = bands_;
        frame.bandBinHz = binHz;
        return StageResult::Continue;
    }

private:
    struct Key {
        int bandsPerOctave = 0;
        double lowHz = 0.0;
        double highHz = 0.0;
        double binHz = 0.0;
        bool operator==(const Key&) const = default;
    };
    Key key_;
    std::vector<OctaveBand> bands_;
    std::vector<float> values_;
};

} // namespace ondavix
