#include "captions/CaptionScale.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace ondavix {
namespace {

constexpr int kHighestDpi = 9600;

// value * numerator / denominator rounded to nearest, halves away from zero (as GDI's MulDiv).
int ScaledRounded(int value, int numerator, int denominator) {
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const std::int64_t half = denominator / 2;
    const std::int64_t rounded = product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
    return static_cast<int>(std::clamp<std::int64_t>(rounded, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

} // namespace

int UsableDpi(int dpi) { return dpi >= 1 && dpi <= kHighestDpi ? dpi : kDefaultDpi; }

int CaptionFontPixels(int points, int dpi) { return ScaledRounded(points, UsableDpi(dpi), 72); }

int CaptionLayoutUnit(int points, int dpi) { return ScaledRounded(points, UsableDpi(dpi), kDefaultDpi); }

} // namespace ondavix
