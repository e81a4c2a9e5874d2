#include "scene/ValueUnderPixel.h"

#include <algorithm>
#include <cmath>

#include "scene/FrameTransforms.h"
#include "scene/FrequencyLineMesh.h"
#include "scene/LinePixels.h"

namespace ondavix {
namespace {

// Where model x stands in value indexes (fractional).
double IndexAt(double modelX, std::size_t size, const std::optional<LogFrequencyAxis>& axis) {
    if (axis) return LogAxisFrequency(*axis, modelX) / axis->binHz;
    return modelX / SpectrumXStep(static_cast<std::uint32_t>(size));
}

} // namespace

std::optional<std::size_t> ValueIndexUnderPixel(std::span<const float> values, double pixel, double zoom,
                                                double scroll, int panelWidth,
                                                const std::optional<LogFrequencyAxis>& axis) {
    const std::size_t size = values.size();
    if (size < 2 || panelWidth < 1 || size > UINT32_MAX) return std::nullopt;
    VisibleRange range = ComputeVisibleRange(static_cast<std::uint32_t>(size), zoom, scroll);
    if (axis) range = LogVisibleRange(*axis, range);
    // Vertex v holds value v + 1.
    const double firstDrawn = static_cast<double>(range.start) + 1.0;
    const double lastDrawn = static_cast<double>(range.start) + range.count;

    const double left = IndexAt(LineModelXAtPixel(pixel, zoom, scroll, panelWidth), size, axis);
    const double right = IndexAt(LineModelXAtPixel(pixel + 1.0, zoom, scroll, panelWidth), size, axis);
    const double centre = IndexAt(LineModelXAtPixel(pixel + 0.5, zoom, scroll, panelWidth), size, axis);
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(centre)) return std::nullopt;

    const double from = std::max(std::ceil(left), firstDrawn);
    const double to = std::min(right, lastDrawn + 1.0);
    if (from < to) {
        // Values at from .. the last one left of the column's right edge.
        auto first = static_cast<std::size_t>(from);
        auto last = static_cast<std::size_t>(std::ceil(to) - 1.0);
        last = std::min(last, static_cast<std::size_t>(lastDrawn));
        // Among equally loud values (a flat or silent stretch) the one nearest the centre.
        std::size_t loudest = first;
        for (std::size_t i = first + 1; i <= last; ++i) {
            const bool nearer = std::abs(static_cast<double>(i) - centre) < std::abs(static_cast<double>(loudest) - centre);
            if (values[i] > values[loudest] || (values[i] == values[loudest] && nearer)) loudest = i;
        }
        return loudest;
    }
    const double nearest = std::round(centre);
    if (!(nearest >= firstDrawn && nearest <= lastDrawn)) return std::nullopt;
    return static_cast<std::size_t>(nearest);
}

} // namespace ondavix
