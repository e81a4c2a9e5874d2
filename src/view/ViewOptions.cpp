#include "view/ViewOptions.h"

#include <cmath>
#include <initializer_list>

namespace ondavix {
namespace {

bool Within(double value, double low, double high) {
    return std::isfinite(value) && value >= low && value <= high;
}

bool LevelsUsable(const ViewOptions& o) {
    constexpr double kFarthestDb = 400.0; // beyond any float's level in decibels, either way
    const bool amplitude = o.amplitudeScale == AmplitudeScale::Linear || o.amplitudeScale == AmplitudeScale::Decibels;
    const bool weighting = o.weighting == Weighting::None || o.weighting == Weighting::A || o.weighting == Weighting::C;
    return amplitude && weighting && Within(o.minDb, -kFarthestDb, kFarthestDb) &&
           Within(o.maxDb, -kFarthestDb, kFarthestDb) && o.minDb < o.maxDb &&
           Within(o.levelOffsetDb, -kFarthestDb, kFarthestDb);
}

bool BandsUsable(const ViewOptions& o) {
    for (const int bands : {0, 1, 3, 6, 12, 24}) {
        if (o.bandsPerOctave == bands) return true;
    }
    return false;
}

} // namespace

bool OptionsUsable(const ViewOptions& o) {
    constexpr double kMinuteMs = 60000.0;
    const bool scale = o.scale == FrequencyScale::Linear || o.scale == FrequencyScale::Logarithmic;
    const bool low = std::isfinite(o.lowFrequency) && o.lowFrequency > 0.0;
    const bool high = o.highFrequency == 0.0 || (std::isfinite(o.highFrequency) && o.highFrequency > o.lowFrequency);
    return scale && low && high && Within(o.attackMs, 0.0, kMinuteMs) && Within(o.releaseMs, 0.0, kMinuteMs) &&
           Within(o.peakHoldMs, 0.0, kMinuteMs) && Within(o.peakFallDbPerSecond, 0.0, 10000.0) &&
           o.historyLines >= 0 && o.historyLines <= kMaxHistoryLines && LevelsUsable(o) && BandsUsable(o) &&
           o.frameRateLimit >= 0 && o.frameRateLimit <= kMaxFrameRateLimit;
}

} // namespace ondavix
