#pragma once
// The frequency weighting and the level offset, each value multiplied by its bin's gain before
// smoothing, bands and peak hold see it. Bin i stands at i * sampleRate / (2 * fftSize) Hz, the
// frequency the captions and the value under the mouse give it. The gains are kept while the
// weighting, offset, rate and size stay. Without either the values pass untouched.
#include <vector>

#include "audio/FrequencyWeighting.h"
#include "audio/LevelScale.h"
#include "view/frame/FrameStage.h"

namespace ondavix {

class LevelGainStage final : public FrameStage {
public:
    StageResult Run(LineFrame& frame) override {
        if (!frame.options.LevelGain()) {
            gains_.clear();
            return StageResult::Continue;
        }
        const double binHz = frame.mapping.BinHz();
        if (gains_.size() != frame.values.size() || weighting_ != frame.options.weighting ||
            offsetDb_ != frame.options.levelOffsetDb || binHz_ != binHz) {
            weighting_ = frame.options.weighting;
            offsetDb_ = frame.options.levelOffsetDb;
            binHz_ = binHz;
            const double offset = DbGain(offsetDb_);
            gains_.resize(frame.values.size());
            for (std::size_t i = 0; i < gains_.size(); ++i) {
                gains_[i] = static_cast<float>(WeightingGain(weighting_, frame.mapping.BinFrequency(i)) * offset);
            }
        }
        for (std::size_t i = 0; i < gains_.size(); ++i) {
            // A gain of 0 (the constant part under A or C) silences even an infinite value.
            frame.values[i] = gains_[i] == 0.0f ? 0.0f : frame.values[i] * gains_[i];
        }
        return StageResult::Continue;
    }

private:
    std::vector<float> gains_;
    FrequencyWeighting weighting_ = FrequencyWeighting::None;
    double offsetDb_ = 0.0;
    double binHz_ = 0.0;
};

} // namespace ondavix
