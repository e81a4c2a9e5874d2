#include "audio/FrequencyWeighting.h"

#include <cmath>
#include <limits>

namespace ondavix {
namespace {

// The pole frequencies of the standard's response formulas, in Hz, and the two curves' values at
// 1 kHz before normalisation.
constexpr double kF1 = 20.598997;
constexpr double kF2 = 107.65265;
constexpr double kF3 = 737.86223;
constexpr double kF4 = 12194.217;
constexpr double kA1000 = -2.000;
constexpr double kC1000 = -0.062;

double CDb(double f2) {
    return 20.0 * std::log10(kF4 * kF4 * f2 / ((f2 + kF1 * kF1) * (f2 + kF4 * kF4))) - kC1000;
}

double ADb(double f2) {
    const double denominator =
        (f2 + kF1 * kF1) * std::sqrt((f2 + kF2 * kF2) * (f2 + kF3 * kF3)) * (f2 + kF4 * kF4);
    return 20.0 * std::log10(kF4 * kF4 * f2 * f2 / denominator) - kA1000;
}

} // namespace

double WeightingDb(FrequencyWeighting weighting, double hertz) {
    if (weighting == FrequencyWeighting::None) return 0.0;
    if (std::isnan(hertz)) return std::numeric_limits<double>::quiet_NaN();
    if (hertz <= 0.0) return -std::numeric_limits<double>::infinity();
    // Squared in double: at 1e154 Hz and above the square overflows; the curves have long fallen
    // there, and an infinite frequency is as far below as any.
    const double f2 = hertz * hertz;
    if (!std::isfinite(f2)) return -std::numeric_limits<double>::infinity();
    return weighting == FrequencyWeighting::A ? ADb(f2) : CDb(f2);
}

double WeightingGain(FrequencyWeighting weighting, double hertz) {
    if (weighting == FrequencyWeighting::None) return 1.0;
    return std::pow(10.0, WeightingDb(weighting, hertz) / 20.0);
}

} // namespace ondavix
