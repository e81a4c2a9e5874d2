#pragma once
// The frequency weightings of sound level meters (IEC 61672-1): A, which follows the ear's
// sensitivity at low levels, and C, flat over most of the band. Each is the standard's closed form
// with its pole frequencies, normalised to 0 dB at 1 kHz; a level reading 0 dB there reads the same
// weighted or not.
#include <cstdint>

namespace ondavix {

enum class FrequencyWeighting : std::uint8_t { None, A, C };

// The weighting's gain in dB at a frequency in Hz: 0 for None at any frequency; for A and C minus
// infinity at 0 Hz and below (both reject the constant part), and NaN for a NaN frequency.
double WeightingDb(FrequencyWeighting weighting, double hertz);

// The same as a factor on a magnitude (10^(dB/20)): 1 for None, 0 at 0 Hz for A and C.
double WeightingGain(FrequencyWeighting weighting, double hertz);

} // namespace ondavix
