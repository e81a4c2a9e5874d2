#include "scene/FloatNarrowing.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace ondavix {

bool OverflowsFloat(double v) {
    return std::isfinite(v) && std::fabs(v) >= kFloatOverflowThreshold;
}

float NarrowToFloat(double v) {
    if (std::isnan(v)) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    const double magnitude = std::fabs(v);
    if (magnitude >= kFloatOverflowThreshold) {
        constexpr float kInfinity = std::numeric_limits<float>::infinity();
        return std::signbit(v) ? -kInfinity : kInfinity;
    }
    if (magnitude > static_cast<double>(FLT_MAX)) {
        return std::signbit(v) ? -FLT_MAX : FLT_MAX;
    }
    return static_cast<float>(v);
}

} // namespace ondavix
