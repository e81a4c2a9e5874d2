// The spectrum vertex block with AVX2: 16 vertices as two groups of 8, each height in double four
// at a time, each group's 8 vertices in 7 stores of 8 floats. No FMA: every product and sum is
// rounded on its own, as one vertex at a time rounds it.
#include "scene/WideLineKernels.h"

#if ONDAVIX_WIDE_BLOCKS
#include <array>
#include <cstdint>
#include <limits>
#include <utility>

#include <immintrin.h>

#include "scene/FloatNarrowing.h"
#include "scene/WideLineBlock.h"
#include "scene/WideLineLayout.h"

namespace ondavix {
namespace {

using namespace wide_line;

constexpr std::size_t kLanes = 8;
constexpr std::size_t kGroupVertices = kLanes; // one vertex per lane of the group's height register
constexpr std::size_t kStores = kGroupVertices * kFloatsPerVertex / kLanes; // 7 stores of 8 floats
static_assert(kWideSpectrumBlock == 2 * kGroupVertices);

// How a group of 8 interleaved vertices is put together, 8 floats per store. AVX2 shuffles across
// its two 128-bit halves from one source only, so each store takes x, y and the varying channel
// each through the same one-source shuffle (lane -> its vertex) and blends the three over the
// constants.
struct Interleave {
    std::array<std::array<std::int32_t, kLanes>, kStores> vertexOfLane{};
    std::array<std::array<float, kLanes>, kStores> constants{};
    std::array<int, kStores> xLanes{};
    std::array<int, kStores> yLanes{};
    std::array<int, kStores> varyingLanes{};
};

constexpr Interleave MakeInterleave(const VertexLayout& fields) {
    Interleave s;
    for (std::size_t store = 0; store < kStores; ++store) {
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            const std::size_t at = store * kLanes + lane;
            const Field f = fields[at % kFloatsPerVertex];
            const int bit = 1 << lane;
            s.vertexOfLane[store][lane] = static_cast<std::int32_t>(at / kFloatsPerVertex);
            if (IsConstant(f)) s.constants[store][lane] = ConstantValue(f);
            if (f == Field::X) s.xLanes[store] |= bit;
            if (f == Field::Y) s.yLanes[store] |= bit;
            if (f == Field::Varying) s.varyingLanes[store] |= bit;
        }
    }
    return s;
}

constexpr Interleave kYellowRed = MakeInterleave(kYellowRedLayout);
constexpr Interleave kBlueRed = MakeInterleave(kBlueRedLayout);

// Heights of 4 values that are not negative; sets a bit in overflows for each lane whose finite
// height overflows float.
__attribute__((target("avx2"))) inline __m128 Heights(__m128 values, __m256d amplitudeFactor, int& overflows) {
    // sqrt(sqrt(v)) then the product, each rounded to double exactly as one value at a time does.
    const __m256d y = _mm256_mul_pd(amplitudeFactor, _mm256_sqrt_pd(_mm256_sqrt_pd(_mm256_cvtps_pd(values))));
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), y);
    const __m256d overflow =
        _mm256_and_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(kFloatOverflowThreshold), _CMP_GE_OQ),
                      _mm256_cmp_pd(magnitude, _mm256_set1_pd(std::numeric_limits<double>::infinity()), _CMP_NEQ_OQ));
    overflows |= _mm256_movemask_pd(overflow);
    // Round to nearest, as the narrowing does for every height that does not fail.
    return _mm256_cvtpd_ps(y);
}

// Heights of 8 values that are not negative, every NaN among them the one quiet NaN the narrowing
// gives, whatever payload or sign the processor's arithmetic left in it.
__attribute__((target("avx2"))) inline __m256 Heights(__m256 values, __m256d amplitudeFactor, int& overflows) {
    const __m128 low = Heights(_mm256_castps256_ps128(values), amplitudeFactor, overflows);
    const __m128 high = Heights(_mm256_extractf128_ps(values, 1), amplitudeFactor, overflows);
    const __m256 y = _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
    return _mm256_blendv_ps(y, _mm256_set1_ps(std::numeric_limits<float>::quiet_NaN()),
                            _mm256_cmp_ps(y, y, _CMP_UNORD_Q));
}

template <bool yellowRed, std::size_t store>
__attribute__((target("avx2"))) inline void StoreInterleaved(float* target, __m256 x, __m256 y, __m256 varying) {
    constexpr const Interleave& interleave = yellowRed ? kYellowRed : kBlueRed;
    // Blend masks are immediates: constants of their own, so that even an unoptimised build has them.
    constexpr int xLanes = interleave.xLanes[store];
    constexpr int yLanes = interleave.yLanes[store];
    constexpr int varyingLanes = interleave.varyingLanes[store];
    const __m256i vertexOfLane =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(interleave.vertexOfLane[store].data()));
    __m256 vertices = _mm256_loadu_ps(interleave.constants[store].data());
    vertices = _mm256_blend_ps(vertices, _mm256_permutevar8x32_ps(x, vertexOfLane), xLanes);
    vertices = _mm256_blend_ps(vertices, _mm256_permutevar8x32_ps(y, vertexOfLane), yLanes);
    vertices = _mm256_blend_ps(vertices, _mm256_permutevar8x32_ps(varying, vertexOfLane), varyingLanes);
    _mm256_storeu_ps(target + store * kLanes, vertices);
}

template <bool yellowRed, std::size_t... stores>
__attribute__((target("avx2"))) inline void StoreGroup(float* target, __m256 x, __m256 y, __m256 varying,
                                                      std::index_sequence<stores...>) {
    (StoreInterleaved<yellowRed, stores>(target, x, y, varying), ...);
}

// The 8 vertices of one group, from their heights and their indexes.
template <bool yellowRed>
__attribute__((target("avx2"))) inline void WriteGroup(float* target, __m256 y, __m256i indexes, __m256 xStep) {
    // i * xstep is exact in double for i below 2^24; the float product rounds that exact value
    // once, as the narrowing of the double product does.
    const __m256 x = _mm256_mul_ps(_mm256_cvtepi32_ps(indexes), xStep);
    const __m256 one = _mm256_set1_ps(1.0f);
    // min takes its second operand when either is NaN, so a NaN height takes 1 here, as the scalar
    // comparison does.
    const __m256 varying = yellowRed ? _mm256_sub_ps(one, _mm256_min_ps(y, one)) : y;
    StoreGroup<yellowRed>(target, x, y, varying, std::make_index_sequence<kStores>{});
}

template <bool yellowRed>
__attribute__((target("avx2"))) std::size_t BuildBlocks(const float* values, std::size_t blocks,
                                                       std::uint32_t firstIndex, double amplitudeFactor,
                                                       float xStep, TColorVertex* out) {
    const __m256 zero = _mm256_setzero_ps();
    const __m256d a = _mm256_set1_pd(amplitudeFactor);
    const __m256 step = _mm256_set1_ps(xStep);
    const __m256i groupStep = _mm256_set1_epi32(static_cast<std::int32_t>(kGroupVertices));
    __m256i indexes = _mm256_add_epi32(_mm256_set1_epi32(static_cast<std::int32_t>(firstIndex)),
                                       _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    float* target = reinterpret_cast<float*>(out);
    constexpr std::size_t kGroupFloats = kGroupVertices * kFloatsPerVertex;

    std::size_t done = 0;
    for (; done < blocks; ++done, values += kWideSpectrumBlock, target += kWideSpectrumBlock * kFloatsPerVertex) {
        const __m256 low = _mm256_loadu_ps(values);
        const __m256 high = _mm256_loadu_ps(values + kGroupVertices);
        // A negative value fails its vertex: the block goes to the one-at-a-time path before any
        // root of it is taken (a host that unmasked the invalid-operation trap would otherwise get
        // one that path never raises).
        const __m256 negative =
            _mm256_or_ps(_mm256_cmp_ps(low, zero, _CMP_LT_OQ), _mm256_cmp_ps(high, zero, _CMP_LT_OQ));
        if (_mm256_movemask_ps(negative) != 0) break;
        int overflows = 0;
        const __m256 yLow = Heights(low, a, overflows);
        const __m256 yHigh = Heights(high, a, overflows);
        if (overflows != 0) break;

        WriteGroup<yellowRed>(target, yLow, indexes, step);
        indexes = _mm256_add_epi32(indexes, groupStep);
        WriteGroup<yellowRed>(target + kGroupFloats, yHigh, indexes, step);
        indexes = _mm256_add_epi32(indexes, groupStep);
    }
    return done;
}

} // namespace

std::size_t BuildSpectrumBlocksAvx2(const float* values, std::size_t blocks, std::uint32_t firstIndex,
                                    double amplitudeFactor, float xStep, bool yellowRed, TColorVertex* out) {
    return yellowRed ? BuildBlocks<true>(values, blocks, firstIndex, amplitudeFactor, xStep, out)
                     : BuildBlocks<false>(values, blocks, firstIndex, amplitudeFactor, xStep, out);
}

} // namespace ondavix
#endif
