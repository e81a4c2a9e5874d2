#pragma once
// Scene colours arrive as 0xAARRGGBB; the device wants four floats in 0..1.
#include <cstdint>

#include "scene/ColorVertex.h"

namespace ondavix {

// (red, green, blue, alpha) = (bits 16-23, 8-15, 0-7, 24-31), each divided by 255.
TFourSingleArray ArgbToFloats(std::uint32_t argb);

} // namespace ondavix
