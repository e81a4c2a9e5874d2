#include "scene/FloatNarrowing.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace ondavix {
namespace {

// Halfway between FLT_MAX and 2^128: from here on round-to-nearest leaves the float range
// (FLT_MAX has an odd significand, so the tie rounds up). Exact in double.
constexpr double kFloatOverflowThreshold = static_cast<double>(FLT_MAX) + 0x1p103;

} // namespace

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
