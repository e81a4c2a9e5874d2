// The spectrum vertex block with AVX-512: 16 vertices, each height in double, 7 stores of 16
// floats.
#include "scene/WideLineKernels.h"

#if ONDAVIX_WIDE_BLOCKS
#include <array>
#include <limits>

#include "scene/FloatNarrowing.h"
#include "scene/WideLineBlock.h"
#include "scene/WideLineLayout.h"

// GCC 12's AVX-512 header starts some intrinsics from deliberately undefined registers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

namespace ondavix {
namespace {

using namespace wide_line;

constexpr std::size_t kLanes = 16;
constexpr std::size_t kStores = kWideSpectrumBlock * kFloatsPerVertex / kLanes; // 7 stores of 16 floats

// How 16 interleaved vertices are put together, 16 floats per store, with one shuffle each (the
// shuffle unit, more than the arithmetic, bounds this loop): x and y come from one two-source
// shuffle that also puts y where the varying colour channel goes; yellow-red then turns those
// lanes into 1 - min(y, 1) in place; the constants stand ready in a template.
struct Interleave {
    std::array<std::array<std::int32_t, kLanes>, kStores> fromXY{}; // x: vertex, y and varying: kSecondSource + vertex
    std::array<std::array<float, kLanes>, kStores> constants{};
    std::array<std::uint16_t, kStores> constantLanes{};
    std::array<std::uint16_t, kStores> varyingLanes{};
};

// A two-source shuffle's indexes from kLanes on pick from its second source (y).
constexpr auto kSecondSource = static_cast<std::int32_t>(kLanes);

constexpr Interleave MakeInterleave(const VertexLayout& fields) {
    Interleave s;
    for (std::size_t store = 0; store < kStores; ++store) {
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            const std::size_t at = store * kLanes + lane;
            const auto vertex = static_cast<std::int32_t>(at / kFloatsPerVertex);
            const auto bit = static_cast<std::uint16_t>(1u << lane);
            switch (const Field f = fields[at % kFloatsPerVertex]) {
            case Field::X:
                s.fromXY[store][lane] = vertex;
                break;
            case Field::Y:
                s.fromXY[store][lane] = kSecondSource + vertex;
                break;
            case Field::Varying:
                s.fromXY[store][lane] = kSecondSource + vertex;
                s.varyingLanes[store] = static_cast<std::uint16_t>(s.varyingLanes[store] | bit);
                break;
            default:
                s.constants[store][lane] = ConstantValue(f);
                s.constantLanes[store] = static_cast<std::uint16_t>(s.constantLanes[store] | bit);
            }
        }
    }
    return s;
}

constexpr Interleave kYellowRed = MakeInterleave(kYellowRedLayout);
constexpr Interleave kBlueRed = MakeInterleave(kBlueRedLayout);

// Heights of 8 values that are not negative, and the lanes whose finite height overflows float.
__attribute__((target("avx512f"))) inline __m256 Heights(__m256 values, __m512d amplitudeFactor,
                                                        __mmask8& overflows) {
    // sqrt(sqrt(v)) then the product, each rounded to double exactly as one value at a time does.
    const __m512d y = _mm512_mul_pd(amplitudeFactor, _mm512_sqrt_pd(_mm512_sqrt_pd(_mm512_cvtps_pd(values))));
    const __m512d magnitude = _mm512_abs_pd(y);
    overflows = _mm512_cmp_pd_mask(magnitude, _mm512_set1_pd(kFloatOverflowThreshold), _CMP_GE_OQ) &
                _mm512_cmp_pd_mask(magnitude, _mm512_set1_pd(std::numeric_limits<double>::infinity()), _CMP_NEQ_OQ);
    // Round to nearest, as the narrowing does for every height that does not fail.
    return _mm512_cvtpd_ps(y);
}

// The two halves of a 16-lane float register as one.
__attribute__((target("avx512f"))) inline __m512 Join(__m256 low, __m256 high) {
    return _mm512_castpd_ps(
        _mm512_insertf64x4(_mm512_castps_pd(_mm512_castps256_ps512(low)), _mm256_castps_pd(high), 1));
}

__attribute__((target("avx512f"))) inline __m256 HighHalf(__m512 v) {
    return _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(v), 1));
}

template <bool yellowRed>
__attribute__((target("avx512f"))) std::size_t BuildBlocks(const float* values, std::size_t blocks,
                                                          std::uint32_t firstIndex, double amplitudeFactor,
                                                          float xStep, TColorVertex* out) {
    const Interleave& interleave = yellowRed ? kYellowRed : kBlueRed;
    const __m512 zero = _mm512_setzero_ps();
    const __m512 one = _mm512_set1_ps(1.0f);
    const __m512 quietNaN = _mm512_set1_ps(std::numeric_limits<float>::quiet_NaN());
    const __m512d a = _mm512_set1_pd(amplitudeFactor);
    const __m512 step = _mm512_set1_ps(xStep);
    __m512i indexes = _mm512_add_epi32(_mm512_set1_epi32(static_cast<std::int32_t>(firstIndex)),
                                       _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    const __m512i sixteen = _mm512_set1_epi32(16);
    float* target = reinterpret_cast<float*>(out);

    std::size_t done = 0;
    for (; done < blocks; ++done, values += kWideSpectrumBlock, target += kWideSpectrumBlock * kFloatsPerVertex) {
        const __m512 v = _mm512_loadu_ps(values);
        const __mmask16 negative = _mm512_cmp_ps_mask(v, zero, _CMP_LT_OQ);
        // A negative value fails its vertex: the block goes to the one-at-a-time path before any
        // root of it is taken (a host that unmasked the invalid-operation trap would otherwise get
        // one that path never raises).
        if (negative != 0) break;
        __mmask8 overflowLow = 0;
        __mmask8 overflowHigh = 0;
        const __m256 low = Heights(_mm512_castps512_ps256(v), a, overflowLow);
        const __m256 high = Heights(HighHalf(v), a, overflowHigh);
        if ((overflowLow | overflowHigh) != 0) break;
        // Every NaN height is the one quiet NaN the narrowing gives, whatever payload or sign the
        // processor's arithmetic left in it.
        __m512 y = Join(low, high);
        y = _mm512_mask_mov_ps(y, _mm512_cmp_ps_mask(y, y, _CMP_UNORD_Q), quietNaN);

        // i * xstep is exact in double for i below 2^24; the float product rounds that exact value
        // once, as the narrowing of the double product does.
        const __m512 x = _mm512_mul_ps(_mm512_cvtepi32_ps(indexes), step);
        indexes = _mm512_add_epi32(indexes, sixteen);

#pragma GCC unroll 7
        for (std::size_t store = 0; store < kStores; ++store) {
            __m512 vertices = _mm512_permutex2var_ps(x, _mm512_loadu_si512(interleave.fromXY[store].data()), y);
            if constexpr (yellowRed) {
                // min(y, 1) takes 1 for a NaN y, as the scalar comparison does.
                vertices = _mm512_mask_sub_ps(vertices, interleave.varyingLanes[store], one,
                                              _mm512_min_ps(vertices, one));
            }
            vertices = _mm512_mask_mov_ps(vertices, interleave.constantLanes[store],
                                          _mm512_loadu_ps(interleave.constants[store].data()));
            _mm512_storeu_ps(target + store * kLanes, vertices);
        }
    }
    return done;
}

} // namespace

std::size_t BuildSpectrumBlocksAvx512(const float* values, std::size_t blocks, std::uint32_t firstIndex,
                                      double amplitudeFactor, float xStep, bool yellowRed, TColorVertex* out) {
    return yellowRed ? BuildBlocks<true>(values, blocks, firstIndex, amplitudeFactor, xStep, out)
                     : BuildBlocks<false>(values, blocks, firstIndex, amplitudeFactor, xStep, out);
}

} // namespace ondavix

#pragma GCC diagnostic pop
#endif
