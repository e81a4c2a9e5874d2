#include "LineValueText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace quellmoor {

namespace {

// Fixed-point with the given number of decimals. Rounding a value such as -0.04 gives "-0.0"
// from to_chars; a level or frequency of nothing has no sign.
std::string FixedText(double value, int decimals)
{
    const double scale = decimals == 0 ? 1.0 : std::pow(10.0, decimals);
    if (std::round(value * scale) == 0.0)
        value = 0.0;
    // Finite doubles need at most 309 digits before the point.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    if (result.ec != std::errc{})
        return {};
    return std::string(buffer.data(), result.ptr);
}

std::string FrequencyText(double hertz)
{
    // Decided on the rounded value: 999.7 Hz reads "1.0 KHz", not "1000 Hz".
    if (std::round(hertz) < 1000.0)
        return FixedText(hertz, 0) + " Hz";
    return FixedText(hertz / 1000.0, 1) + " KHz";
}

} // namespace

std::wstring LineValueText(double frequencyHz, double levelDb)
{
    if (!std::isfinite(frequencyHz) || !std::isfinite(levelDb) || frequencyHz < 0.0)
        return {};
    const std::string text = FrequencyText(frequencyHz) + "  " + FixedText(levelDb, 1) + " dB";
    return std::wstring(text.begin(), text.end());
}

} // namespace quellmoor
