#include "view/ViewOptions.h"

#include <cmath>

#include "audio/OctaveBands.h"

namespace ondavix {
namespace {

bool Within(double value, double low, double high) {
    return std::isfinite(value) && value >= low && value <= high;
}

bool LevelsUsable(const ViewOptions& o) {
    const bool amplitude = o.amplitudeScale == AmplitudeScale::Linear || o.amplitudeScale == AmplitudeScale::Decibel;
    const bool weighting = o.weighting == FrequencyWeighting::None || o.weighting == FrequencyWeighting::A ||
                           o.weighting == FrequencyWeighting::C;
    constexpr double kLevelLimit = 1000.0; // beyond any level a float magnitude has
    return amplitude && weighting && Within(o.minDb, -kLevelLimit, kLevelLimit) &&
           Within(o.maxDb, -kLevelLimit, kLevelLimit) && o.minDb < o.maxDb && Within(o.levelOffsetDb, -200.0, 200.0);
}

} // namespace

bool OptionsUsable(const ViewOptions& o) {
    constexpr double kMinuteMs = 60000.0;
    const bool scale = o.scale == FrequencyScale::Linear || o.scale == FrequencyScale::Logarithmic;
    const bool low = std::isfinite(o.lowFrequency) && o.lowFrequency > 0.0;
    const bool high = o.highFrequency == 0.0 || (std::isfinite(o.highFrequency) && o.highFrequency > o.lowFrequency);
    return scale && low && high && Within(o.attackMs, 0.0, kMinuteMs) && Within(o.releaseMs, 0.0, kMinuteMs) &&
           Within(o.peakHoldMs, 0.0, kMinuteMs) && Within(o.peakFallDbPerSecond, 0.0, 10000.0) &&
           o.historyLines >= 0 && o.historyLines <= kMaxHistoryLines && LevelsUsable(o) &&
           (o.bandsPerOctave == 0 || SupportedBandsPerOctave(o.bandsPerOctave));
}

} // namespace ondavix
