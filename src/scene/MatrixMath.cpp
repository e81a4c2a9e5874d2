#include "scene/MatrixMath.h"

#include <cmath>
#include <numbers>

namespace ondavix {
namespace {

Vector3 Subtract(const Vector3& a, const Vector3& b) {
    return Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

Vector3 Cross(const Vector3& a, const Vector3& b) {
    return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3 Normalized(const Vector3& v) {
    const float length = std::sqrt(Dot(v, v));
    if (!(length > 0.0f)) {
        return Vector3{0.0f, 0.0f, 0.0f};
    }
    return Vector3{v.x / length, v.y / length, v.z / length};
}

} // namespace

Matrix4 IdentityMatrix() {
    Matrix4 m{};
    for (int i = 0; i < 4; ++i) {
        m.m[i][i] = 1.0f;
    }
    return m;
}

Matrix4 LookAtLH(const Vector3& eye, const Vector3& target, const Vector3& up) {
    const Vector3 zAxis = Normalized(Subtract(target, eye));
    const Vector3 xAxis = Normalized(Cross(up, zAxis));
    const Vector3 yAxis = Cross(zAxis, xAxis);
    return Matrix4{{
        {xAxis.x, yAxis.x, zAxis.x, 0.0f},
        {xAxis.y, yAxis.y, zAxis.y, 0.0f},
        {xAxis.z, yAxis.z, zAxis.z, 0.0f},
        {-Dot(xAxis, eye), -Dot(yAxis, eye), -Dot(zAxis, eye), 1.0f},
    }};
}

Matrix4 Transposed(const Matrix4& m) {
    Matrix4 t{};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            t.m[column][row] = m.m[row][column];
        }
    }
    return t;
}

Matrix4 InitialProjection(int width, int height) {
    // cot(pi/8) in extended precision, then stored as a float.
    const float cotHalfFov = static_cast<float>(1.0L / std::tan(std::numbers::pi_v<long double> / 8.0L));
    const float aspect =
        height == 0 ? 1.0f : static_cast<float>(static_cast<long double>(width) / static_cast<long double>(height));
    // Far/(far - near) for near 1 and far 100, written as constants.
    const float depthScale = static_cast<float>(100.0 / 99.0);
    Matrix4 m{};
    m.m[0][0] = cotHalfFov / aspect;
    m.m[1][1] = cotHalfFov;
    m.m[2][2] = depthScale;
    m.m[2][3] = 1.0f;
    m.m[3][2] = -depthScale;
    return m;
}

Matrix4 InitialView() {
    return LookAtLH(Vector3{0.0f, 0.0f, -3.0f}, Vector3{0.0f, 0.0f, 0.0f}, Vector3{0.0f, 1.0f, 0.0f});
}

Vector4 TransformPoint(const Vector4& p, const Matrix4& m) {
    const float in[4] = {p.x, p.y, p.z, p.w};
    float out[4] = {};
    for (int column = 0; column < 4; ++column) {
        out[column] = in[0] * m.m[0][column] + in[1] * m.m[1][column] + in[2] * m.m[2][column] +
                      in[3] * m.m[3][column];
    }
    return Vector4{out[0], out[1], out[2], out[3]};
}

Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 product{};
    for (int row = 0; row < 4; ++row) {
        const Vector4 r = TransformPoint(Vector4{a.m[row][0], a.m[row][1], a.m[row][2], a.m[row][3]}, b);
        product.m[row][0] = r.x;
        product.m[row][1] = r.y;
        product.m[row][2] = r.z;
        product.m[row][3] = r.w;
    }
    return product;
}

} // namespace ondavix
