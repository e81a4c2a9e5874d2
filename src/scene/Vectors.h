#pragma once
// Small float vectors for camera set-up and for checking where points land.

namespace ondavix {

struct Vector3 {
    float x, y, z;
};

// A row vector (x, y, z, w) as the matrices of this library multiply it from the left.
struct Vector4 {
    float x, y, z, w;
};

} // namespace ondavix
