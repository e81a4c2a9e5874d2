#pragma once
// When the line last changed, for a view that rests while its line stands still (IdleWhenSilent):
// a line changes when a value, a held peak or the settings it is drawn with differ from the
// previous frame's. A
// silent line (every value below 1/65536, the step of 16-bit audio: -96 dB) counts as the same as
// the silent line before it, whatever the noise below that.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "view/frame/FrameStage.h"

namespace ondavix {

constexpr float kSilentValue = 1.0f / 65536.0f;

class LineChangeStage final : public FrameStage {
public:
    StageResult Process(LineFrame& frame) override {
        const bool silent =
            std::all_of(frame.values.begin(), frame.values.end(), [](float v) { return std::fabs(v) < kSilentValue; });
        const bool sameOptions = options_ && *options_ == frame.settings.options &&
                                 amplitude_ == frame.settings.amplitude &&
                                 spectrumColor_ == frame.settings.spectrumColor;
        // Held peaks that fall move the peak line while the values stand still.
        const bool samePeaks = std::ranges::equal(frame.peaks, previousPeaks_);
        const bool sameValues = previous_.size() == frame.values.size() &&
                                ((silent && previousSilent_) ||
                                 std::equal(frame.values.begin(), frame.values.end(), previous_.begin()));
        if (!sameOptions || !sameValues || !samePeaks) frame.drawing.lineChangedAt = frame.time;
        previous_.assign(frame.values.begin(), frame.values.end());
        previousPeaks_.assign(frame.peaks.begin(), frame.peaks.end());
        amplitude_ = frame.settings.amplitude;
        spectrumColor_ = frame.settings.spectrumColor;
        previousSilent_ = silent;
        options_ = frame.settings.options;
        return StageResult::Continue;
    }

private:
    std::vector<float> previous_;
    std::vector<float> previousPeaks_;
    bool previousSilent_ = false;
    double amplitude_ = 0.0;
    std::uint8_t spectrumColor_ = 0;
    std::optional<ViewOptions> options_;
};

} // namespace ondavix
