#pragma once
// The block builders of each instruction set, behind WideLineBlock's dispatch, which calls one
// only where the processor runs it. Same contract as BuildWideSpectrumBlocks.
#include <cstddef>
#include <cstdint>

#include "scene/ColorVertex.h"

#if defined(__x86_64__) || defined(__i386__)
#define ONDAVIX_WIDE_BLOCKS 1
#else
#define ONDAVIX_WIDE_BLOCKS 0
#endif

namespace ondavix {

#if ONDAVIX_WIDE_BLOCKS
std::size_t BuildSpectrumBlocksAvx512(const float* values, std::size_t blocks, std::uint32_t firstIndex,
                                      double amplitudeFactor, float xStep, bool yellowRed, TColorVertex* out);

std::size_t BuildSpectrumBlocksAvx2(const float* values, std::size_t blocks, std::uint32_t firstIndex,
                                    double amplitudeFactor, float xStep, bool yellowRed, TColorVertex* out);
#else
// Other processors run no wide block, and the dispatch never calls these.
inline std::size_t BuildSpectrumBlocksAvx512(const float*, std::size_t, std::uint32_t, double, float, bool,
                                             TColorVertex*) {
    return 0;
}

inline std::size_t BuildSpectrumBlocksAvx2(const float*, std::size_t, std::uint32_t, double, float, bool,
                                           TColorVertex*) {
    return 0;
}
#endif

} // namespace ondavix
