#include "captions/CaptionTexts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#include "base/OndavixError.h"

namespace ondavix {
namespace {

[[noreturn]] void FailCaption() {
    throw OndavixError("Error: Exception: Rendering text.");
}

// Each label's share of the sample rate: p/2 for p = 1, 3/4, 1/2, 1/4, 1/8, 1/24, as a fraction so
// that rate * numerator / denominator is one correctly rounded division.
struct RateShare {
    int numerator;
    int denominator;
};
constexpr std::array<RateShare, kFrequencyCaptionCount> kRateShares{{{1, 2}, {3, 8}, {1, 4}, {1, 8}, {1, 16}, {1, 48}}};

struct OverviewRow {
    int rate;
    std::array<const char*, kFrequencyCaptionCount> texts;
};
constexpr std::array<OverviewRow, 4> kOverviewRows{{
    {44100, {"22 KHz", "16.5 KHz", "11 KHz", "5.5 KHz", "2.75 KHz", "918 Hz"}},
    {48000, {"24 KHz", "18 KHz", "12 KHz", "6 KHz", "3 KHz", "1 KHz"}},
    {96000, {"48 KHz", "36 KHz", "24 KHz", "12 KHz", "6 KHz", "2 KHz"}},
    {192000, {"96 KHz", "72 KHz", "48 KHz", "24 KHz", "12 KHz", "4 KHz"}},
}};

constexpr std::array<const char*, kLevelCaptionCount> kFixedLevelTexts{
    "  0 dB", "-20 dB", "-40 dB", "-60 dB", "-75 dB"};

// 10^e for e = 0, 1, 2, 3 exactly, and 10^3.75.
double LevelScale(std::size_t label) {
    constexpr std::array<double, 4> kWholePowers{1.0, 10.0, 100.0, 1000.0};
    return label < kWholePowers.size() ? kWholePowers[label] : std::pow(10.0, 3.75);
}

// A finite value rounded half away from zero, written without separators or exponent. Works for
// any magnitude, so no conversion to an integer type is needed.
std::string WholeNumberText(double v) {
    double rounded = std::round(v);
    if (rounded == 0.0) {
        rounded = 0.0; // no "-0"
    }
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), rounded,
                                      std::chars_format::fixed, 0);
    if (result.ec != std::errc{}) {
        FailCaption();
    }
    return std::string(buffer.data(), result.ptr);
}

// Digits in groups of three from the right, the groups joined by the separator.
std::string GroupedThousands(const std::string& digits, std::string_view separator) {
    std::string grouped;
    for (std::size_t k = 0; k < digits.size(); ++k) {
        if (k > 0 && (digits.size() - k) % 3 == 0) {
            grouped += separator;
        }
        grouped += digits[k];
    }
    return grouped;
}

// w >= 1 with a fractional part, so |w| < 2^52 and w * 10 fits an int64 after rounding.
std::string OneDecimalText(double w, char decimalSeparator, std::string_view thousandSeparator) {
    const double tenths = std::round(w * 10.0);
    const std::int64_t whole = static_cast<std::int64_t>(tenths) / 10;
    const std::int64_t tenth = static_cast<std::int64_t>(tenths) % 10;
    return GroupedThousands(std::to_string(whole), thousandSeparator) + decimalSeparator + std::to_string(tenth);
}

// Shortest general notation with at most three significant digits: trailing zeros and a needless
// separator dropped, exponent form ("1.23e+03") only from 1000 on and below 0.00001.
std::string GeneralThreeDigitText(double v, char decimalSeparator) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v,
                                      std::chars_format::scientific, 2);
    if (result.ec != std::errc{}) {
        FailCaption();
    }
    // "[-]d.dde[+-]xx": rounded to three significant digits already.
    const std::string scientific(buffer.data(), result.ptr);
    const bool negative = scientific.front() == '-';
    const std::size_t digitsAt = negative ? 1 : 0;
    std::string digits{scientific[digitsAt], scientific[digitsAt + 2], scientific[digitsAt + 3]};
    const int exponent = std::atoi(scientific.c_str() + scientific.find('e') + 1);
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    std::string text = negative ? "-" : "";
    if (exponent >= 3 || exponent < -5) {
        text += digits.substr(0, 1);
        if (digits.size() > 1) {
            text += decimalSeparator + digits.substr(1);
        }
        const int magnitude = std::abs(exponent);
        text += exponent < 0 ? "e-" : "e+";
        text += (magnitude < 10 ? "0" : "") + std::to_string(magnitude);
    } else if (exponent >= 0) {
        const std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
        digits.resize(std::max(digits.size(), integerDigits), '0');
        text += digits.substr(0, integerDigits);
        if (digits.size() > integerDigits) {
            text += decimalSeparator + digits.substr(integerDigits);
        }
    } else {
        text += std::string("0") + decimalSeparator + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    return text;
}

} // namespace

std::string FrequencyText(double hertz, char decimalSeparator, std::string_view thousandSeparator) {
    if (!std::isfinite(hertz)) {
        FailCaption();
    }
    if (hertz < 1000.0) {
        return WholeNumberText(hertz) + " Hz";
    }
    const double kilohertz = hertz / 1000.0;
    if (kilohertz == std::trunc(kilohertz)) {
        return WholeNumberText(kilohertz) + " KHz";
    }
    return OneDecimalText(kilohertz, decimalSeparator, thousandSeparator) + " KHz";
}

int ResolveCaptionRate(int rate) {
    return rate < 1 ? 48000 : rate;
}

std::string FrequencyCaptionText(std::size_t label, int rate, double zoom, double scroll, char decimalSeparator,
                                 std::string_view thousandSeparator) {
    if (label >= kFrequencyCaptionCount) {
        FailCaption();
    }
    const int resolved = ResolveCaptionRate(rate);
    const RateShare share = kRateShares[label];
    const double wholeBandHertz = static_cast<double>(resolved) * share.numerator / share.denominator;
    if (zoom == 1.0 && scroll == 0.0) {
        for (const OverviewRow& row : kOverviewRows) {
            if (row.rate == resolved) {
                return row.texts[label];
            }
        }
        // Other rates: whole kilohertz even below 1 kHz.
        return WholeNumberText(wholeBandHertz / 1000.0) + " KHz";
    }
    if (zoom == 0.0 || !std::isfinite(zoom) || !std::isfinite(scroll)) {
        FailCaption();
    }
    const double half = static_cast<double>(resolved) / 2.0;
    const double hertz = wholeBandHertz / zoom + (half - half / zoom) * scroll;
    return FrequencyText(hertz, decimalSeparator, thousandSeparator);
}

std::array<std::string, kFrequencyCaptionCount> FrequencyCaptionTexts(int rate, double zoom, double scroll,
                                                                      char decimalSeparator,
                                                                      std::string_view thousandSeparator) {
    std::array<std::string, kFrequencyCaptionCount> texts;
    for (std::size_t label = 0; label < kFrequencyCaptionCount; ++label) {
        texts[label] = FrequencyCaptionText(label, rate, zoom, scroll, decimalSeparator, thousandSeparator);
    }
    return texts;
}

std::string LevelCaptionText(std::size_t label, double amplitude, char decimalSeparator) {
    if (label >= kLevelCaptionCount) {
        FailCaption();
    }
    if (amplitude == 1.0) {
        return kFixedLevelTexts[label];
    }
    // A negative factor has no logarithm; NaN and infinity give no level either.
    if (!(amplitude >= 0.0) || !std::isfinite(amplitude)) {
        FailCaption();
    }
    const double x = LevelScale(label) * amplitude;
    if (x == 0.0) {
        return "-inf dB";
    }
    const double level = -20.0 * std::log10(x);
    if (!std::isfinite(level)) {
        FailCaption();
    }
    if (level == 0.0) {
        return "0 dB";
    }
    return GeneralThreeDigitText(level, decimalSeparator) + " dB";
}

std::array<std::string, kLevelCaptionCount> LevelCaptionTexts(double amplitude, char decimalSeparator) {
    std::array<std::string, kLevelCaptionCount> texts;
    for (std::size_t label = 0; label < kLevelCaptionCount; ++label) {
        texts[label] = LevelCaptionText(label, amplitude, decimalSeparator);
    }
    return texts;
}

std::string DecibelLevelCaptionText(std::size_t label, double minDb, double maxDb, char decimalSeparator) {
    // The heights of the grid's level lines (GridMesh), top first.
    constexpr std::array<double, kLevelCaptionCount> kHeights{1.0, 5.0 / 9.0, 19.0 / 59.0, 9.0 / 49.0, 21.0 / 221.0};
    if (label >= kLevelCaptionCount) {
        FailCaption();
    }
    const double level = minDb + kHeights[label] * (maxDb - minDb);
    if (!std::isfinite(level)) {
        FailCaption();
    }
    if (std::fabs(level) < 0.005) {
        return "0 dB";
    }
    return GeneralThreeDigitText(level, decimalSeparator) + " dB";
}

std::string BandCentreText(double hertz, char decimalSeparator) {
    if (!(hertz > 0.0) || !std::isfinite(hertz)) {
        FailCaption();
    }
    if (hertz < 1000.0) {
        return GeneralThreeDigitText(hertz, decimalSeparator) + " Hz";
    }
    return GeneralThreeDigitText(hertz / 1000.0, decimalSeparator) + " KHz";
}

} // namespace ondavix
