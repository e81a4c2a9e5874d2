#pragma once
// The frequency weighting and the level offset, each value multiplied by its bin's gain before
// smoothing, bands and peak hold see it. Bin i stands at the frequency the frame's mapping gives it,
// as in the captions and the value under the mouse. The gains are made when the stage is prepared
// for a shape of frame; without weighting or offset there are none and the values pass untouched.
#include <algorithm>
#include <vector>

#include "audio/FrequencyWeighting.h"
#include "audio/LevelScale.h"
#include "view/frame/FrameStage.h"

namespace ondavix {

class LevelGainStage final : public FrameStage {
public:
    void Prepare(const FrameShape& shape) override {
        gains_.clear();
        if (!shape.LevelGain()) return;
        const double offset = DbGain(shape.levelOffsetDb);
        gains_.resize(shape.mapping.FftSize());
        for (std::size_t i = 0; i < gains_.size(); ++i) {
            gains_[i] = static_cast<float>(WeightingGain(shape.weighting, shape.mapping.BinFrequency(i)) * offset);
        }
    }

    StageResult Process(LineFrame& frame) override {
        const std::size_t count = std::min(gains_.size(), frame.values.size());
        for (std::size_t i = 0; i < count; ++i) {
            // A gain of 0 (the constant part under A or C) silences even an infinite value.
            frame.values[i] = gains_[i] == 0.0f ? 0.0f : frame.values[i] * gains_[i];
        }
        return StageResult::Continue;
    }

private:
    std::vector<float> gains_; // one a bin; none without weighting or offset
};

} // namespace ondavix
