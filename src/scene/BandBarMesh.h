#pragma once
// Fractional-octave bands drawn as bars standing on the base line, as one line strip: each bar is
// four vertices, up its left edge, across its top and down its right edge, so that neighbouring
// bars share the base line between them. Heights and colours follow the spectrum line's rule
// (y = 0.75 * (amplitude * value)^(1/4), coloured by height in the line's scheme), so bars and line
// read alike. A bar marked narrow (a band narrower than one FFT bin, whose value is a share of a
// bin and not a measurement of its own) is drawn at half its colour's intensity.
#include <cstddef>
#include <cstdint>
#include <span>

#include "scene/ColorVertex.h"
#include "scene/FrameTransforms.h"

namespace ondavix {

inline constexpr std::size_t kBarVertices = 4;

// Where a band's bar stands, in the line's model x.
struct BarSpan {
    float left;
    float right;
    bool narrow;
};

// One bar per value (values.size() == spans.size()), kBarVertices each, written to out in order;
// bars that do not fit in out are left out. Slots after the last bar repeat its last vertex (or are
// zero). Returns the number of bars written. A bar whose height fails as a line vertex would (a
// negative value, a float overflow) lies on the base line. A cap of the bar (the held peak) is
// built with BuildBarCapVertices.
std::size_t BuildBarVertices(std::span<const float> values, std::span<const BarSpan> spans, double amplitude,
                             std::uint8_t spectrumColor, std::span<TColorVertex> out);

// The caps: across each bar's top at the value's height, as a strip (left top, right top, then the
// right top twice more, so the strip keeps four vertices a bar), in the given colour.
std::size_t BuildBarCapVertices(std::span<const float> values, std::span<const BarSpan> spans, double amplitude,
                                const TFourSingleArray& colour, std::span<TColorVertex> out);

// The bars as the stretch the line shows (ShownLineStretch) cuts them, so that none reaches past
// the line's ends into the margin beside the grid: each edge moved into the stretch. A bar partly
// inside keeps the part inside; one wholly outside shrinks to the nearer end, where
// BarsVisibleRange leaves it undrawn. Writes min(spans.size(), out.size()) spans.
void ClipBarSpans(std::span<const BarSpan> spans, const LineStretch& shown, std::span<BarSpan> out);

// The vertices of the bars that reach into the stretch of model x from left to right (what zoom and
// scroll show): whole bars, kBarVertices each, from the first to the last that does. Nothing when no
// bar does, or the stretch is empty (left > right).
VisibleRange BarsVisibleRange(std::span<const BarSpan> spans, double left, double right);

} // namespace ondavix
