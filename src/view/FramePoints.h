#pragma once
// The spectrum a view drew, as points a host can measure with: one per bin the line draws (or per
// band), each with its frequency, its edges, its level and its held peak in dB.
#include <optional>
#include <span>
#include <vector>

#include "audio/OctaveBands.h"
#include "scene/LogFrequencyAxis.h"

namespace ondavix {

struct SpectrumPoint {
    double frequencyHz;
    double lowHz;
    double highHz;
    double levelDb; // 20 log10 of the value as drawn; -200 for silence
    double peakDb;  // of the held peak, or the level without peak hold
};

// The points of a drawn line of values.size() values, bin i at i * binHz and covering half a bin
// either side: the bins the line draws at zoom 1, 1 to size - 2 (bin 0 is the constant part and the
// last vertex is never drawn), on a logarithmic axis only those between its low and high ends.
// peaks are the held peaks (empty without peak hold, or of another size: the levels stand in).
// None for fewer than 3 values or a binHz that is not positive and finite.
std::vector<SpectrumPoint> LineSpectrumPoints(std::span<const float> values, std::span<const float> peaks,
                                              double binHz, const std::optional<LogFrequencyAxis>& axis);

// The points of drawn bands: one per band (values and peaks one per band), at its exact mid-band
// frequency with its edges.
std::vector<SpectrumPoint> BandSpectrumPoints(std::span<const float> values, std::span<const float> peaks,
                                              std::span<const OctaveBand> bands);

} // namespace ondavix
