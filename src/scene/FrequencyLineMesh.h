#pragma once
// The spectrum line: one vertex per FFT value from index 1 on, in the plane z = -0.01 just in
// front of the grid, coloured by its height.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "scene/ColorVertex.h"
#include "scene/WideBlockKind.h"

namespace ondavix {

// The plane the line lies in, just in front of the grid.
inline constexpr float kSpectrumLineDepth = -0.01f;

// Values of the view's spectrum colour scheme.
constexpr std::uint8_t kSpectrumYellowRed = 0;
constexpr std::uint8_t kSpectrumBlueRed = 1;

// Horizontal distance of neighbouring vertices: 2048 / fftSize * 0.9175 as a float, so the line
// spans nearly the same width at every FFT size. 0 for a size of 0.
float SpectrumXStep(std::uint32_t fftSize);

// What building a line did: the vertices it wrote, and the index of the first value whose vertex
// failed (and was left out), if any. Whether a failing vertex fails the frame is the caller's
// policy.
struct SpectrumLineBuild {
    std::size_t written = 0;
    std::optional<std::size_t> firstFailing;
};

// Turns one FFT frame (values.size() = FFT size) into values.size() - 1 vertices written to out,
// and says how many were written and which value failed first.
//
// y = 0.75 * amplitude^(1/4) * value^(1/4) in double, rounded to float; x = i * xstep.
// Yellow-red: (1, 1 - min(y, 1), 0, 1), so silence is yellow and y >= 1 red.
// Blue-red:   (y, 0, 1, 1), red unclamped.
// Any other scheme computes no vertex.
//
// A vertex fails when it needs the fourth root of a negative number (negative value or negative
// amplitude) or when a finite y overflows float. The vertex is then left out, the following ones
// move up, and the first such value's index is reported. A NaN value (or NaN amplitude) is no failure: y becomes NaN, which yellow-red draws red like
// any loud value; the device drops a segment with a NaN end. Infinite values likewise pass as
// infinite y.
//
// Slots of out that stay unwritten (left-out vertices, unknown scheme) repeat the last written
// vertex, or are zero when none was written, so the buffer never holds stale data. When out has
// fewer slots than vertices, the vertices beyond its end are dropped.
SpectrumLineBuild BuildSpectrumVertices(std::span<const float> values, double storedAmplitude,
                                        std::uint8_t spectrumColor, std::span<TColorVertex> out);

// The same with the blocks of the given kind instead of the fastest one, so that every kind can be
// compared and measured. The kind must run here (WideBlockRuns).
SpectrumLineBuild BuildSpectrumVertices(WideBlockKind wideBlock, std::span<const float> values,
                                        double storedAmplitude, std::uint8_t spectrumColor,
                                        std::span<TColorVertex> out);

} // namespace ondavix
