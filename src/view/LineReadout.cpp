#include "view/LineReadout.h"

#include <span>

#include "audio/LevelScale.h"
#include "scene/FrequencyMapping.h"
#include "scene/ValueUnderPixel.h"

namespace ondavix {

// Both read the line through the frequency mapping it was drawn with, so that what they say stands
// where the picture shows it.
std::optional<LineValue> ValueUnderPoint(const DrawnLine& drawn, const ReadoutPlace& place) {
    const double px = place.x, py = place.y;
    const int width = place.width;
    if (width <= 0 || px < 0.0 || py < 0.0 || px >= width || py >= place.height) return std::nullopt;
    return drawn.ReadMapped([&](std::span<const float> values, std::span<const float>, std::span<const OctaveBand> bands,
                                const FrequencyMapping& mapping) -> std::optional<LineValue> {
        if (!bands.empty()) {
            // The band whose bar stands under the point.
            const double hertz = mapping.FrequencyAtPixel(px + 0.5, place.zoom, place.scroll, width);
            for (std::size_t b = 0; b < bands.size() && b < values.size(); ++b) {
                if (hertz >= bands[b].lowHz && hertz < bands[b].highHz) {
                    return LineValue{bands[b].centreHz, MagnitudeLevelDb(values[b])};
                }
            }
            return std::nullopt;
        }
        if (values.size() < 2) return std::nullopt;
        const auto index = ValueIndexUnderPixel(values, px, place.zoom, place.scroll, width, mapping.Axis());
        if (!index) return std::nullopt;
        return LineValue{mapping.BinFrequency(*index), MagnitudeLevelDb(values[*index])};
    });
}

std::vector<SpectrumPoint> DrawnSpectrum(const DrawnLine& drawn) {
    return drawn.ReadMapped([](std::span<const float> values, std::span<const float> peaks,
                               std::span<const OctaveBand> bands, const FrequencyMapping& mapping) {
        if (!bands.empty()) return BandSpectrumPoints(values, peaks, bands);
        return LineSpectrumPoints(values, peaks, mapping.BinHz(), mapping.Axis());
    });
}

} // namespace ondavix
