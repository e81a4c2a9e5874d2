#include "scene/BandBarMesh.h"

#include <algorithm>
#include <cmath>

#include "scene/FloatNarrowing.h"
#include "scene/FrequencyLineMesh.h"

namespace ondavix {
namespace {

// The line's height for a value, 0 where the line would fail.
float BarHeight(float value, double amplitude) {
    if (!(value >= 0.0f) || !(amplitude >= 0.0)) return 0.0f;
    const double y = 0.75 * std::sqrt(std::sqrt(amplitude * static_cast<double>(value)));
    return OverflowsFloat(y) ? 0.0f : NarrowToFloat(y);
}

TFourSingleArray HeightColour(std::uint8_t scheme, float y, bool narrow) {
    TFourSingleArray c = scheme == kSpectrumBlueRed ? TFourSingleArray{y, 0.0f, 1.0f, 1.0f}
                                                    : TFourSingleArray{1.0f, 1.0f - std::min(y, 1.0f), 0.0f, 1.0f};
    if (narrow) {
        c.r *= 0.5f;
        c.g *= 0.5f;
        c.b *= 0.5f;
    }
    return c;
}

TColorVertex Vertex(float x, float y, const TFourSingleArray& c) {
    return TColorVertex{x, y, kSpectrumLineDepth, c.r, c.g, c.b, c.a};
}

std::size_t FillRest(std::span<TColorVertex> out, std::size_t written) {
    const TColorVertex filler = written > 0 ? out[written - 1] : TColorVertex{};
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(written), out.end(), filler);
    return written / kBarVertices;
}

} // namespace

std::size_t BuildBarVertices(std::span<const float> values, std::span<const BarSpan> spans, double amplitude,
                             std::uint8_t spectrumColor, std::span<TColorVertex> out) {
    const std::size_t bars = std::min({values.size(), spans.size(), out.size() / kBarVertices});
    for (std::size_t b = 0; b < bars; ++b) {
        const float y = BarHeight(values[b], amplitude);
        const BarSpan& s = spans[b];
        const TFourSingleArray base = HeightColour(spectrumColor, 0.0f, s.narrow);
        const TFourSingleArray top = HeightColour(spectrumColor, y, s.narrow);
        TColorVertex* v = out.data() + b * kBarVertices;
        v[0] = Vertex(s.left, 0.0f, base);
        v[1] = Vertex(s.left, y, top);
        v[2] = Vertex(s.right, y, top);
        v[3] = Vertex(s.right, 0.0f, base);
    }
    return FillRest(out, bars * kBarVertices);
}

std::size_t BuildBarCapVertices(std::span<const float> values, std::span<const BarSpan> spans, double amplitude,
                                const TFourSingleArray& colour, std::span<TColorVertex> out) {
    const std::size_t bars = std::min({values.size(), spans.size(), out.size() / kBarVertices});
    for (std::size_t b = 0; b < bars; ++b) {
        const float y = BarHeight(values[b], amplitude);
        TColorVertex* v = out.data() + b * kBarVertices;
        v[0] = Vertex(spans[b].left, y, colour);
        v[1] = v[2] = v[3] = Vertex(spans[b].right, y, colour);
    }
    return FillRest(out, bars * kBarVertices);
}

void ClipBarSpans(std::span<const BarSpan> spans, const LineStretch& shown, std::span<BarSpan> out) {
    const std::size_t count = std::min(spans.size(), out.size());
    // An empty stretch shows nothing: every bar shrinks to its left end.
    const double right = std::max(shown.left, shown.right);
    const auto clip = [&](float x) {
        return static_cast<float>(std::clamp(static_cast<double>(x), shown.left, right));
    };
    for (std::size_t b = 0; b < count; ++b) {
        out[b] = BarSpan{clip(spans[b].left), clip(spans[b].right), spans[b].narrow};
    }
}

VisibleRange BarsVisibleRange(std::span<const BarSpan> spans, double left, double right) {
    if (!(left <= right)) return VisibleRange{0, 0};
    std::size_t first = spans.size();
    std::size_t last = 0;
    for (std::size_t b = 0; b < spans.size(); ++b) {
        if (spans[b].right < left || spans[b].left > right) continue;
        first = std::min(first, b);
        last = b;
    }
    if (first == spans.size()) return VisibleRange{0, 0};
    return VisibleRange{static_cast<std::uint32_t>(first * kBarVertices),
                        static_cast<std::uint32_t>((last - first + 1) * kBarVertices)};
}

} // namespace ondavix
