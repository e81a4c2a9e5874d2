#pragma once
// Frequencies for the captions of a logarithmic axis: octave steps through 1 kHz (..., 250, 500,
// 1000, 2000, ...), every second or further octave where more would fit than there are labels, and
// half or quarter octaves where the visible band is narrower than an octave.
#include <cstddef>
#include <vector>

namespace ondavix {

// At most maxCount frequencies within [lowHz, highHz], rising; empty for a band that is not finite,
// not positive or empty.
std::vector<double> OctaveCaptionFrequencies(double lowHz, double highHz, std::size_t maxCount);

} // namespace ondavix
