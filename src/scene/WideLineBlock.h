#pragma once
// Sixteen spectrum vertices at a time with AVX-512 or AVX2, for processors that have them: the
// same IEEE operations as one vertex at a time (each rounded the same way), so the same bits, at a
// small fraction of the cost. The line builder keeps the one-at-a-time formulation for whatever
// these blocks leave to it.
#include <cstddef>
#include <cstdint>

#include "scene/ColorVertex.h"
#include "scene/WideBlockKind.h"

namespace ondavix {

inline constexpr std::size_t kWideSpectrumBlock = 16;

// True when this processor and its operating system run blocks of that kind (always for None,
// which builds no block).
bool WideBlockRuns(WideBlockKind kind);

// The fastest kind that runs here: AVX-512, else AVX2, else None.
WideBlockKind BestWideBlock();

// Writes the vertices of blocks * 16 values from values[0], whose FFT indexes start at firstIndex,
// into out, block by block, and returns how many blocks it wrote. It stops before the first block
// in which a vertex fails (a negative value, a finite height beyond float) and writes nothing of
// it, so that the caller can take that block one vertex at a time and report or leave out the
// failing one. Kind None writes no block.
//
// Preconditions: WideBlockRuns(kind); amplitudeFactor not negative (a negative stored amplitude
// fails every vertex, which is no case for this path); firstIndex + blocks * 16 <= 2^24, so that
// every index is a float; scheme yellow-red or blue-red.
std::size_t BuildWideSpectrumBlocks(WideBlockKind kind, const float* values, std::size_t blocks,
                                    std::uint32_t firstIndex, double amplitudeFactor, float xStep,
                                    std::uint8_t scheme, TColorVertex* out);

} // namespace ondavix
