#pragma once
// The fixed grid behind the spectrum: 13 segments as a line list, in the grid's own model space
// (x 0..2003.4, y 0..1, z 0). Six horizontal lines stand at the level captions, seven vertical
// lines at the left edge and the frequency captions.
#include <array>
#include <cstddef>
#include <cstdint>

#include "scene/ColorVertex.h"

namespace ondavix {

constexpr std::size_t kGridVertexCount = 26;

// Every line full length, all in one dark grey (0.12, 0.12, 0.12, 1).
std::array<TColorVertex, kGridVertexCount> PlainGridVertices();

// Lines that shorten towards the top and the right and fade from the grid colour to the
// background colour (both 0xAARRGGBB).
std::array<TColorVertex, kGridVertexCount> GradientGridVertices(std::uint32_t gridColor,
                                                                std::uint32_t backgroundColor);

} // namespace ondavix
