#include "view/ViewOptions.h"

#include <cmath>

namespace ondavix {
namespace {

bool Within(double value, double low, double high) {
    return std::isfinite(value) && value >= low && value <= high;
}

} // namespace

bool OptionsUsable(const ViewOptions& o) {
    constexpr double kMinuteMs = 60000.0;
    const bool scale = o.scale == FrequencyScale::Linear || o.scale == FrequencyScale::Logarithmic;
    const bool low = std::isfinite(o.lowFrequency) && o.lowFrequency > 0.0;
    const bool high = o.highFrequency == 0.0 || (std::isfinite(o.highFrequency) && o.highFrequency > o.lowFrequency);
    return scale && low && high && Within(o.attackMs, 0.0, kMinuteMs) && Within(o.releaseMs, 0.0, kMinuteMs) &&
           Within(o.peakHoldMs, 0.0, kMinuteMs) && Within(o.peakFallDbPerSecond, 0.0, 10000.0) &&
           o.historyLines >= 0 && o.historyLines <= kMaxHistoryLines && o.frameRateLimit >= 0 &&
           o.frameRateLimit <= kMaxFrameRateLimit;
}

} // namespace ondavix
