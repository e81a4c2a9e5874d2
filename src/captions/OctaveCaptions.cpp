#include "captions/OctaveCaptions.h"

#include <array>
#include <cmath>

namespace ondavix {

std::vector<double> OctaveCaptionFrequencies(double lowHz, double highHz, std::size_t maxCount) {
    if (maxCount == 0 || !std::isfinite(lowHz) || !std::isfinite(highHz) || !(lowHz > 0.0) || !(highHz >= lowHz)) {
        return {};
    }
    // Steps in octaves, finest first: the finest step whose frequencies fit the labels wins.
    constexpr std::array<double, 8> kSteps{0.25, 0.5, 1.0, 2.0, 3.0, 4.0, 6.0, 12.0};
    const double lowOctave = std::log2(lowHz / 1000.0);
    const double highOctave = std::log2(highHz / 1000.0);
    for (const double step : kSteps) {
        const double first = std::ceil(lowOctave / step - 1e-9);
        const double last = std::floor(highOctave / step + 1e-9);
        if (last - first + 1.0 > static_cast<double>(maxCount)) continue;
        // The steps' rounding allowance, and a band of subnormal frequencies (whose powers of two
        // round far), can reach an octave just outside the band: it is left out.
        std::vector<double> frequencies;
        for (double k = first; k <= last; k += 1.0) {
            const double frequency = 1000.0 * std::exp2(k * step);
            if (frequency >= lowHz && frequency <= highHz) frequencies.push_back(frequency);
        }
        return frequencies;
    }
    return {};
}

} // namespace ondavix
