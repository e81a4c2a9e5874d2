#include "captions/CaptionPositions.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/OndavixError.h"

namespace ondavix {
namespace {

// Divisors of the band width for the six frequency lines (near 1, 4/3, 2, 4, 8, 24, tuned to where
// the grid's lines appear on screen).
constexpr std::array<double, 6> kFrequencyDivisors{0.99, 1.328, 1.99, 3.98, 7.95, 23.5};
// Divisors of the panel height for the five level lines; the last differs by text set.
constexpr std::array<double, 5> kLevelDivisorsFixed{23.0, 2.245, 1.525, 1.275, 1.161};
constexpr std::array<double, 5> kLevelDivisorsComputed{23.0, 2.245, 1.525, 1.275, 1.168};

// trunc toward zero, saturated to int. All inputs here are finite.
int TruncToInt(double v) {
    constexpr double kMax = std::numeric_limits<int>::max();
    constexpr double kMin = std::numeric_limits<int>::min();
    const double t = std::trunc(v);
    if (t >= kMax) {
        return std::numeric_limits<int>::max();
    }
    if (t <= kMin) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(t);
}

int SaturatedSum(std::int64_t a, std::int64_t b) {
    const std::int64_t sum = a + b;
    if (sum > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (sum < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(sum);
}

} // namespace

int FrequencyCaptionLeft(int label, int panelLeft, int clientRight, int clientWidth, int labelWidth) {
    if (label < 0 || label >= static_cast<int>(kFrequencyDivisors.size())) {
        throw OndavixError("Error: Exception: Rendering text.");
    }
    // Right end of the band in pixels, and the small shift that puts labels onto their lines.
    const double bandRight = static_cast<double>(TruncToInt(0.965 * clientRight)) - 7.0;
    const double step = clientWidth / 56.9;
    // Label 0 ends 2 pixels left of its line; the others are centred (width halved toward zero).
    const double anchor = label == 0 ? static_cast<double>(labelWidth) + 2.0 : static_cast<double>(labelWidth / 2);
    const double offset = bandRight / kFrequencyDivisors[static_cast<std::size_t>(label)] + step - anchor;
    return SaturatedSum(panelLeft, TruncToInt(offset));
}

int LevelCaptionTop(int label, int clientBottom, int fontSize, bool fixedTexts) {
    if (label < 0 || label >= static_cast<int>(kLevelDivisorsFixed.size())) {
        throw OndavixError("Error: Exception: Rendering text.");
    }
    const double height = static_cast<double>(TruncToInt(clientBottom * 0.998));
    const auto& divisors = fixedTexts ? kLevelDivisorsFixed : kLevelDivisorsComputed;
    // Centred on the line: half the font size (in points, as pixels) above it.
    return TruncToInt(height / divisors[static_cast<std::size_t>(label)] - fontSize / 2.0);
}

} // namespace ondavix
