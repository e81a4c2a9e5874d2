#pragma once
// Matrix helpers in the row-vector convention of Matrix4 (p' = p * M, translation in row 4).
#include "scene/Matrix4.h"
#include "scene/Vectors.h"

namespace ondavix {

Matrix4 IdentityMatrix();

// Left-handed look-at, all in 32-bit floats: z = normalize(target - eye), x = normalize(up × z),
// y = z × x; rows (x.x, y.x, z.x, 0), (x.y, y.y, z.y, 0), (x.z, y.z, z.z, 0),
// (-x·eye, -y·eye, -z·eye, 1). A zero-length axis (eye on target, up along the view) stays zero
// instead of turning into NaNs.
Matrix4 LookAtLH(const Vector3& eye, const Vector3& target, const Vector3& up);

// The shader's constant buffer takes matrices column by column.
Matrix4 Transposed(const Matrix4& m);

// The renderer's projection before the first frame: vertical field of view pi/4, near 1, far 100,
// aspect width/height. A height of 0 (no valid target anyway) counts as aspect 1.
Matrix4 InitialProjection(int width, int height);

// The renderer's view before the first frame: eye (0, 0, -3) looking at the origin.
Matrix4 InitialView();

// p * m for a row vector p.
Vector4 TransformPoint(const Vector4& p, const Matrix4& m);

// a * b: a point goes through a first, then b.
Matrix4 Multiply(const Matrix4& a, const Matrix4& b);

} // namespace ondavix
