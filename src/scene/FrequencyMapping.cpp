#include "scene/FrequencyMapping.h"

#include <algorithm>

#include "scene/FrequencyLineMesh.h"
#include "scene/LinePixels.h"

namespace ondavix {

FrequencyMapping::FrequencyMapping(int sampleRate, std::uint32_t fftSize, bool logarithmic, double lowHz,
                                   double highHz)
    : sampleRate_(sampleRate),
      fftSize_(fftSize),
      lowHz_(lowHz),
      highHz_(highHz),
      binHz_(fftSize == 0 ? 0.0 : sampleRate / 2.0 / fftSize),
      xStep_(SpectrumXStep(fftSize)) {
    if (logarithmic) axis_ = MakeLogFrequencyAxis(lowHz, highHz, sampleRate, fftSize);
}

double FrequencyMapping::RangeHighHz() const {
    const double nyquist = NyquistHz();
    return highHz_ > 0.0 ? std::min(highHz_, nyquist) : nyquist;
}

double FrequencyMapping::ModelX(double hertz) const {
    return axis_ ? LogAxisX(*axis_, hertz) : hertz / binHz_ * xStep_;
}

double FrequencyMapping::FrequencyAtModelX(double modelX) const {
    return axis_ ? LogAxisFrequency(*axis_, modelX) : modelX / xStep_ * binHz_;
}

double FrequencyMapping::PixelAtFrequency(double hertz, double zoom, double scroll, int panelWidth) const {
    return LinePixelAtModelX(ModelX(hertz), zoom, scroll, panelWidth);
}

double FrequencyMapping::FrequencyAtPixel(double pixel, double zoom, double scroll, int panelWidth) const {
    return FrequencyAtModelX(LineModelXAtPixel(pixel, zoom, scroll, panelWidth));
}

FrequencySpan FrequencyMapping::PanelFrequencies(double zoom, double scroll, int panelWidth) const {
    const double left = FrequencyAtPixel(0.0, zoom, scroll, panelWidth);
    const double right = FrequencyAtPixel(panelWidth, zoom, scroll, panelWidth);
    if (axis_) return FrequencySpan{std::max(left, axis_->lowHz), std::min(right, axis_->highHz)};
    return FrequencySpan{std::max(left, 0.0), std::min(right, NyquistHz())};
}

LineStretch FrequencyMapping::ShownStretch(double zoom, double scroll) const {
    return ShownLineStretch(fftSize_, zoom, scroll);
}

VisibleRange FrequencyMapping::VisibleVertices(double zoom, double scroll) const {
    const VisibleRange linear = ComputeVisibleRange(fftSize_, zoom, scroll);
    return axis_ ? LogVisibleRange(*axis_, linear) : linear;
}

} // namespace ondavix
