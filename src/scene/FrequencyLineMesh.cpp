#include "scene/FrequencyLineMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "scene/FloatNarrowing.h"
#include "scene/WideLineBlock.h"

namespace ondavix {
namespace {

// Indexes below 2^24 are exact floats, which the wide block needs for its x.
constexpr std::size_t kExactFloatIndexes = std::size_t{1} << 24;

double FourthRoot(double v) {
    return std::sqrt(std::sqrt(v));
}

TFourSingleArray LineColor(std::uint8_t scheme, float y) {
    if (scheme == kSpectrumYellowRed) {
        // NaN compares false, so a NaN height is drawn red.
        const float c = y < 1.0f ? y : 1.0f;
        return TFourSingleArray{1.0f, 1.0f - c, 0.0f, 1.0f};
    }
    return TFourSingleArray{y, 0.0f, 1.0f, 1.0f};
}

// The vertex for FFT value index i, or nothing when it fails.
std::optional<TColorVertex> LineVertex(std::size_t i, float value, double amplitudeFactor,
                                       bool amplitudeNegative, float xStep, std::uint8_t scheme) {
    if (amplitudeNegative || value < 0.0f) {
        return std::nullopt;
    }
    const double y = amplitudeFactor * FourthRoot(static_cast<double>(value));
    if (OverflowsFloat(y)) {
        return std::nullopt;
    }
    const float yFloat = NarrowToFloat(y);
    const float x = NarrowToFloat(static_cast<double>(i) * static_cast<double>(xStep));
    const TFourSingleArray c = LineColor(scheme, yFloat);
    return TColorVertex{x, yFloat, kSpectrumLineDepth, c.r, c.g, c.b, c.a};
}

} // namespace

float SpectrumXStep(std::uint32_t fftSize) {
    if (fftSize == 0) {
        return 0.0f;
    }
    return NarrowToFloat(2048.0 / static_cast<double>(fftSize) * 0.9175);
}

SpectrumLineBuild BuildSpectrumVertices(std::span<const float> values, double storedAmplitude,
                                        std::uint8_t spectrumColor, std::span<TColorVertex> out) {
    return BuildSpectrumVertices(BestWideBlock(), values, storedAmplitude, spectrumColor, out);
}

SpectrumLineBuild BuildSpectrumVertices(WideBlockKind wideBlock, std::span<const float> values,
                                        double storedAmplitude, std::uint8_t spectrumColor,
                                        std::span<TColorVertex> out) {
    std::size_t written = 0;
    std::optional<std::size_t> firstFailing;
    const bool knownScheme = spectrumColor == kSpectrumYellowRed || spectrumColor == kSpectrumBlueRed;
    if (knownScheme && !values.empty()) {
        const std::uint32_t fftSize =
            static_cast<std::uint32_t>(std::min<std::size_t>(values.size(), std::numeric_limits<std::uint32_t>::max()));
        const float xStep = SpectrumXStep(fftSize);
        const bool amplitudeNegative = storedAmplitude < 0.0;
        const double amplitudeFactor = amplitudeNegative ? 0.0 : FourthRoot(storedAmplitude) * 0.75;
        // Sixteen at a time where the processor can, one at a time for the rest: the end of the
        // line, indexes beyond exact floats, and any block with a failing vertex, which only the
        // one-at-a-time path reports or leaves out.
        const bool wide = !amplitudeNegative && wideBlock != WideBlockKind::None;
        // Value 0 is the constant part of the signal and is never drawn.
        std::size_t i = 1;
        while (i < values.size() && written < out.size()) {
            if (wide && i + kWideSpectrumBlock <= kExactFloatIndexes) {
                const std::size_t blocks = std::min({(values.size() - i) / kWideSpectrumBlock,
                                                     (out.size() - written) / kWideSpectrumBlock,
                                                     (kExactFloatIndexes - i) / kWideSpectrumBlock});
                const std::size_t done =
                    BuildWideSpectrumBlocks(wideBlock, values.data() + i, blocks, static_cast<std::uint32_t>(i),
                                            amplitudeFactor, xStep, spectrumColor, out.data() + written);
                i += done * kWideSpectrumBlock;
                written += done * kWideSpectrumBlock;
            }
            const std::size_t blockEnd = std::min(values.size(), i + kWideSpectrumBlock);
            for (; i < blockEnd && written < out.size(); ++i) {
                const std::optional<TColorVertex> vertex =
                    LineVertex(i, values[i], amplitudeFactor, amplitudeNegative, xStep, spectrumColor);
                if (vertex) {
                    out[written++] = *vertex;
                } else if (!firstFailing) {
                    firstFailing = i;
                }
            }
        }
    }
    const TColorVertex filler = written > 0 ? out[written - 1] : TColorVertex{};
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(written), out.end(), filler);
    return SpectrumLineBuild{written, firstFailing};
}

} // namespace ondavix
