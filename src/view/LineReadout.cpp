#include "view/LineReadout.h"

#include <span>

#include "audio/LevelScale.h"
#include "scene/FrameTransforms.h"
#include "scene/FrequencyLineMesh.h"
#include "scene/LinePixels.h"
#include "scene/ValueUnderPixel.h"

namespace ondavix {

std::optional<LineValue> ValueUnderPoint(const DrawnLine& drawn, const ReadoutPlace& place) {
    const double px = place.x, py = place.y;
    const int width = place.width;
    if (width <= 0 || px < 0.0 || py < 0.0 || px >= width || py >= place.height) return std::nullopt;
    const double zoom = place.zoom, scroll = place.scroll;
    const int rate = place.rate;
    return drawn.ReadBands([&](std::span<const float> drawnValues, std::span<const float>,
                               std::span<const OctaveBand> bands, std::uint32_t fftSize,
                               const std::optional<LogFrequencyAxis>& drawnAxis) -> std::optional<LineValue> {
        if (!bands.empty()) {
            // The band whose bar stands under the point.
            const double binHz = rate / 2.0 / fftSize;
            const double modelX = LineModelXAtPixel(px + 0.5, zoom, scroll, width);
            const double hertz = drawnAxis ? LogAxisFrequency(*drawnAxis, modelX) : modelX / SpectrumXStep(fftSize) * binHz;
            for (std::size_t b = 0; b < bands.size() && b < drawnValues.size(); ++b) {
                if (hertz >= bands[b].lowHz && hertz < bands[b].highHz) {
                    return LineValue{bands[b].centreHz, MagnitudeLevelDb(drawnValues[b])};
                }
            }
            return std::nullopt;
        }
        const auto size = static_cast<std::uint32_t>(drawnValues.size());
        if (size < 2) return std::nullopt;
        const double binHz = rate / 2.0 / size;
        const auto index = ValueIndexUnderPixel(drawnValues, px, zoom, scroll, width, drawnAxis);
        if (!index) return std::nullopt;
        return LineValue{static_cast<double>(*index) * binHz, MagnitudeLevelDb(drawnValues[*index])};
    });
}

std::vector<SpectrumPoint> DrawnSpectrum(const DrawnLine& drawn, int rate) {
    return drawn.ReadBands([&](std::span<const float> values, std::span<const float> peaks,
                               std::span<const OctaveBand> bands, std::uint32_t,
                               const std::optional<LogFrequencyAxis>& axis) {
        if (!bands.empty()) return BandSpectrumPoints(values, peaks, bands);
        return LineSpectrumPoints(values, peaks, rate / 2.0 / static_cast<double>(values.size()), axis);
    });
}

} // namespace ondavix
