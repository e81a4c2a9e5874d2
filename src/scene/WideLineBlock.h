#pragma once
// Sixteen spectrum vertices at a time with AVX-512, for processors that have it: the same IEEE
// operations as one vertex at a time (each rounded the same way), so the same bits, at a small
// fraction of the cost. The line builder keeps the one-at-a-time formulation for whatever this
// block leaves to it.
#include <cstddef>
#include <cstdint>

#include "scene/ColorVertex.h"

namespace ondavix {

inline constexpr std::size_t kWideSpectrumBlock = 16;

// True when this processor and its operating system run the block.
bool WideSpectrumBlockAvailable();

// Writes the vertices of blocks * 16 values from values[0], whose FFT indexes start at firstIndex,
// into out, block by block, and returns how many blocks it wrote. It stops before the first block
// in which a vertex fails (a negative value, a finite height beyond float) and writes nothing of
// it, so that the caller can take that block one vertex at a time and report or leave out the
// failing one.
//
// Preconditions: WideSpectrumBlockAvailable(); amplitudeFactor not negative (a negative stored
// amplitude fails every vertex, which is no case for this path); firstIndex + blocks * 16 <= 2^24,
// so that every index is a float; scheme yellow-red or blue-red.
std::size_t BuildWideSpectrumBlocks(const float* values, std::size_t blocks, std::uint32_t firstIndex,
                                    double amplitudeFactor, float xStep, std::uint8_t scheme, TColorVertex* out);

} // namespace ondavix
