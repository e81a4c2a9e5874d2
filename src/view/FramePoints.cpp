#include "view/FramePoints.h"

#include <algorithm>
#include <cmath>

#include "audio/LevelScale.h"

namespace ondavix {

std::vector<SpectrumPoint> LineSpectrumPoints(std::span<const float> values, std::span<const float> peaks,
                                              double binHz, const std::optional<LogFrequencyAxis>& axis) {
    std::vector<SpectrumPoint> points;
    if (values.size() < 3 || !(binHz > 0.0) || !std::isfinite(binHz)) return points;
    const bool withPeaks = peaks.size() == values.size();
    points.reserve(values.size() - 2);
    for (std::size_t i = 1; i + 1 < values.size(); ++i) {
        const double hertz = static_cast<double>(i) * binHz;
        if (axis && (hertz < axis->lowHz || hertz > axis->highHz)) continue;
        const double level = MagnitudeLevelDb(values[i]);
        points.push_back(SpectrumPoint{hertz, hertz - binHz / 2.0, hertz + binHz / 2.0, level,
                                       withPeaks ? MagnitudeLevelDb(peaks[i]) : level});
    }
    return points;
}

std::vector<SpectrumPoint> BandSpectrumPoints(std::span<const float> values, std::span<const float> peaks,
                                              std::span<const OctaveBand> bands) {
    std::vector<SpectrumPoint> points;
    const std::size_t count = std::min(values.size(), bands.size());
    const bool withPeaks = peaks.size() == values.size();
    points.reserve(count);
    for (std::size_t b = 0; b < count; ++b) {
        const double level = MagnitudeLevelDb(values[b]);
        points.push_back(SpectrumPoint{bands[b].centreHz, bands[b].lowHz, bands[b].highHz, level,
                                       withPeaks ? MagnitudeLevelDb(peaks[b]) : level});
    }
    return points;
}

} // namespace ondavix
