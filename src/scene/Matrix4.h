#pragma once
// 4x4 matrix of floats held row by row, row-vector convention (p' = p * M, translation in the
// fourth row), the same memory layout as D3DMATRIX.

namespace ondavix {

struct Matrix4 {
    float m[4][4]; // m[row][column]; _11 is m[0][0], _41 is m[3][0]
};

} // namespace ondavix
