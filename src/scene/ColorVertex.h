#pragma once
// The vertex record of every vertex buffer: position, then colour, seven floats, no gaps.
#include <cstddef>

namespace ondavix {

struct TColorVertex {
    float x, y, z;
    float r, g, b, a;
};
static_assert(sizeof(TColorVertex) == 28, "vertex stride is 28 bytes");
static_assert(offsetof(TColorVertex, r) == 12, "colour starts at byte 12");

// Clear colour: red, green, blue, alpha in 0..1.
struct TFourSingleArray {
    float r, g, b, a;
};

} // namespace ondavix
