#pragma once
// The line on a logarithmic frequency axis. The linear line puts value i at x = i * xstep; on this
// axis a frequency f is at
//   x = xstep * (1 + (fftSize - 3) * ln(f / low) / ln(high / low)),
// so low stands where value 1 stands on the linear line and high where its last drawn value
// (fftSize - 2) stands: the line spans the same width, and zoom, scroll and the camera apply as they
// are. Value i has the frequency i * binHz (binHz = sample rate / (2 * fftSize)).
#include <cstdint>
#include <optional>
#include <span>

#include "scene/ColorVertex.h"
#include "scene/FrameTransforms.h"

namespace ondavix {

struct LogFrequencyAxis {
    double lowHz;
    double highHz;
    double binHz;
    std::uint32_t fftSize;

    bool operator==(const LogFrequencyAxis&) const = default;
};

// The axis for a view's settings; nothing when it cannot be drawn (fewer than 4 values, a sample
// rate below 1, or low not below the effective high, where a high of 0 means half the rate).
std::optional<LogFrequencyAxis> MakeLogFrequencyAxis(double lowHz, double highHz, int sampleRate,
                                                     std::uint32_t fftSize);

double LogAxisX(const LogFrequencyAxis& axis, double hertz);
double LogAxisFrequency(const LogFrequencyAxis& axis, double modelX);

// Moves the vertices of a linear line (built by BuildSpectrumVertices for axis.fftSize values)
// to their places on the axis. A vertex's value index is read back from its linear x.
void PlaceOnLogAxis(const LogFrequencyAxis& axis, std::span<TColorVertex> vertices);

// The vertices of the placed line inside the part of the band the linear range shows: the same
// stretch of x, holding only values between low and high.
VisibleRange LogVisibleRange(const LogFrequencyAxis& axis, VisibleRange linear);

} // namespace ondavix
