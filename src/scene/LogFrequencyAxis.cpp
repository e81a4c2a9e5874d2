#include "scene/LogFrequencyAxis.h"

#include <algorithm>
#include <cmath>

#include "scene/FloatNarrowing.h"
#include "scene/FrequencyLineMesh.h"

namespace ondavix {
namespace {

double XStep(const LogFrequencyAxis& axis) {
    return SpectrumXStep(axis.fftSize);
}

// The value index on the linear line at model x (rounded to the nearest).
double IndexAtLinearX(const LogFrequencyAxis& axis, double x) {
    return std::round(x / XStep(axis));
}

} // namespace

std::optional<LogFrequencyAxis> MakeLogFrequencyAxis(double lowHz, double highHz, int sampleRate,
                                                     std::uint32_t fftSize) {
    if (fftSize < 4 || sampleRate < 1) return std::nullopt;
    const double nyquist = sampleRate / 2.0;
    const double high = highHz > 0.0 ? highHz : nyquist;
    if (!(lowHz > 0.0) || !(high > lowHz) || !std::isfinite(high)) return std::nullopt;
    return LogFrequencyAxis{lowHz, high, nyquist / fftSize, fftSize};
}

double LogAxisX(const LogFrequencyAxis& axis, double hertz) {
    const double share = std::log(hertz / axis.lowHz) / std::log(axis.highHz / axis.lowHz);
    return XStep(axis) * (1.0 + (axis.fftSize - 3.0) * share);
}

double LogAxisFrequency(const LogFrequencyAxis& axis, double modelX) {
    const double share = (modelX / XStep(axis) - 1.0) / (axis.fftSize - 3.0);
    return axis.lowHz * std::exp(share * std::log(axis.highHz / axis.lowHz));
}

void PlaceOnLogAxis(const LogFrequencyAxis& axis, std::span<TColorVertex> vertices) {
    for (TColorVertex& vertex : vertices) {
        const double index = IndexAtLinearX(axis, vertex.x);
        // Value 0 (and the zero filler of an empty line) has no place on a logarithmic axis; it
        // stays far to the left, outside any range drawn.
        vertex.x = index >= 1.0 ? NarrowToFloat(LogAxisX(axis, index * axis.binHz)) : -1.0e30f;
    }
}

VisibleRange LogVisibleRange(const LogFrequencyAxis& axis, VisibleRange linear) {
    if (linear.count == 0) return linear;
    const double step = XStep(axis);
    // The linear range draws vertices start..start+count-1, that is values start+1..start+count.
    const double left = std::max(LogAxisFrequency(axis, (linear.start + 1) * step), axis.lowHz);
    const double right = std::min(LogAxisFrequency(axis, (linear.start + linear.count) * step), axis.highHz);
    // Values inside [left, right]; vertex v holds value v + 1.
    const double firstValue = std::max(1.0, std::ceil(left / axis.binHz - 1e-9));
    const double lastValue = std::min(axis.fftSize - 1.0, std::floor(right / axis.binHz + 1e-9));
    if (!(lastValue >= firstValue)) return VisibleRange{0, 0};
    return VisibleRange{static_cast<std::uint32_t>(firstValue - 1),
                        static_cast<std::uint32_t>(lastValue - firstValue + 1)};
}

} // namespace ondavix
