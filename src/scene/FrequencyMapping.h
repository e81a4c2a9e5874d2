#pragma once
// The frequency facts of one frame, worked out in one place so that the line, the bars, the
// captions and the value under the mouse agree: which frequency each FFT value stands for, where a
// frequency stands on the line's model x (linear, or on the logarithmic axis of LogFrequencyAxis.h),
// and where a model x appears across the panel for a zoom and scroll (LinePixels.h,
// FrameTransforms.h). Value i of fftSize values stands at i * binHz, binHz = sampleRate / 2 /
// fftSize; on the linear scale it is drawn at x = i * xStep, so a frequency f is at f / binHz * xStep.
// A cheap value: made afresh whenever the rate, the size or the options' scale or range change.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "scene/FrameTransforms.h"
#include "scene/LogFrequencyAxis.h"

namespace ondavix {

// The stretch of frequencies between two ends, lowest first; empty when low > high.
struct FrequencySpan {
    double lowHz = 0.0;
    double highHz = 0.0;
};

class FrequencyMapping {
public:
    // No values: every width and position 0.
    FrequencyMapping() = default;
    // The axis is logarithmic when asked for and drawable (MakeLogFrequencyAxis), else linear.
    // highHz 0 means half the sample rate.
    FrequencyMapping(int sampleRate, std::uint32_t fftSize, bool logarithmic, double lowHz, double highHz);

    int SampleRate() const { return sampleRate_; }
    std::uint32_t FftSize() const { return fftSize_; }
    double NyquistHz() const { return sampleRate_ / 2.0; }
    // The width of one value's bin (0 without values).
    double BinHz() const { return binHz_; }
    // The frequency value `index` stands for.
    double BinFrequency(std::size_t index) const { return static_cast<double>(index) * binHz_; }
    // The bottom of the options' range as given.
    double RangeLowHz() const { return lowHz_; }
    // The top of the options' range as the source can have it: the high frequency, at most half the
    // rate; half the rate for a high frequency of 0.
    double RangeHighHz() const;

    // The model x between neighbouring values (SpectrumXStep) as a double.
    double XStep() const { return xStep_; }
    // Where the drawn line begins and ends in model x: values 1 and fftSize - 2.
    double LineFirstX() const { return xStep_; }
    double LineLastX() const { return (static_cast<double>(fftSize_) - 2.0) * xStep_; }

    // The logarithmic axis; none on the linear scale.
    const std::optional<LogFrequencyAxis>& Axis() const { return axis_; }
    bool Logarithmic() const { return axis_.has_value(); }

    // A frequency's model x on the line's axis, and back.
    double ModelX(double hertz) const;
    double FrequencyAtModelX(double modelX) const;

    // Where a frequency appears across a panel `panelWidth` pixels wide for the zoom and scroll, from
    // the panel's left edge (pixel p covers [p, p + 1)), and the frequency at a pixel.
    double PixelAtFrequency(double hertz, double zoom, double scroll, int panelWidth) const;
    double FrequencyAtPixel(double pixel, double zoom, double scroll, int panelWidth) const;

    // The frequencies a panel shows from its left edge to its right one, within the axis's range on
    // the logarithmic scale (its low and high ends) and within 0 .. half the rate on the linear one.
    FrequencySpan PanelFrequencies(double zoom, double scroll, int panelWidth) const;

    // The stretch of model x and the line's vertices that zoom and scroll show (ShownLineStretch,
    // ComputeVisibleRange; on the logarithmic axis the vertices whose values lie in that stretch).
    LineStretch ShownStretch(double zoom, double scroll) const;
    VisibleRange VisibleVertices(double zoom, double scroll) const;

    bool operator==(const FrequencyMapping&) const = default;

private:
    int sampleRate_ = 0;
    std::uint32_t fftSize_ = 0;
    double lowHz_ = 0.0;
    double highHz_ = 0.0;
    double binHz_ = 0.0;
    double xStep_ = 0.0;
    std::optional<LogFrequencyAxis> axis_;
};

} // namespace ondavix
