#pragma once
// A line vertex's seven floats as the wide blocks put them together: each comes from the x or y
// row, from the scheme's varying colour channel, or is a constant.
#include <array>
#include <cstddef>

#include "scene/ColorVertex.h"
#include "scene/FrequencyLineMesh.h"

namespace ondavix::wide_line {

enum class Field { X, Y, Varying, Depth, One, Zero };

inline constexpr std::size_t kFloatsPerVertex = sizeof(TColorVertex) / sizeof(float);
using VertexLayout = std::array<Field, kFloatsPerVertex>;

// Yellow-red varies green (1 - min(y, 1)); blue-red varies red (y).
inline constexpr VertexLayout kYellowRedLayout{Field::X,   Field::Y,       Field::Depth, Field::One,
                                               Field::Varying, Field::Zero, Field::One};
inline constexpr VertexLayout kBlueRedLayout{Field::X,       Field::Y,    Field::Depth, Field::Varying,
                                             Field::Zero, Field::One, Field::One};

constexpr bool IsConstant(Field f) {
    return f == Field::Depth || f == Field::One || f == Field::Zero;
}

constexpr float ConstantValue(Field f) {
    return f == Field::Depth ? kSpectrumLineDepth : f == Field::One ? 1.0f : 0.0f;
}

} // namespace ondavix::wide_line
