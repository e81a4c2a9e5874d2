#include "scene/FrameTransforms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "scene/FloatNarrowing.h"
#include "scene/FrequencyLineMesh.h"
#include "scene/IeeeDivide.h"
#include "scene/MatrixMath.h"

namespace ondavix {
namespace {

constexpr float kGridScaleX = 0.006394f;
constexpr float kSceneScaleY = 11.3f;
constexpr float kCameraY = 5.6f;
constexpr float kCameraDistance = 15.0f;
// Width of the line in world units at zoom 1, and the camera's x that centres it.
constexpr double kLineWorldWidth = 12.0165;
constexpr double kCentreCameraX = 5.99712;
constexpr double kNearPlane = 1.0;
constexpr double kFarPlane = 50000.0;

Matrix4 ScaleMatrix(float sx, float sy) {
    Matrix4 m = IdentityMatrix();
    m.m[0][0] = sx;
    m.m[1][1] = sy;
    return m;
}

// trunc toward zero, saturated to the 64-bit range; NaN gives 0. Keeps every later integer
// operation defined whatever zoom and scroll hold.
std::int64_t TruncSaturated(double v) {
    constexpr double kLimit = 0x1p53; // far beyond any buffer, far from overflowing sums
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= kLimit) {
        return static_cast<std::int64_t>(kLimit);
    }
    if (v <= -kLimit) {
        return -static_cast<std::int64_t>(kLimit);
    }
    return static_cast<std::int64_t>(std::trunc(v));
}

} // namespace

Matrix4 GridWorldMatrix() {
    return ScaleMatrix(kGridScaleX, kSceneScaleY);
}

Matrix4 SpectrumWorldMatrix(double zoom) {
    return ScaleMatrix(NarrowToFloat(zoom * 92.0 / 100.0 * 0.00695), kSceneScaleY);
}

float SpectrumCameraX(double zoom, double scroll) {
    return NarrowToFloat((zoom * kLineWorldWidth - kLineWorldWidth) * scroll + kCentreCameraX);
}

Matrix4 SceneViewMatrix(float cameraX) {
    return LookAtLH(Vector3{cameraX, kCameraY, -kCameraDistance}, Vector3{cameraX, kCameraY, 0.0f},
                    Vector3{0.0f, 1.0f, 0.0f});
}

Matrix4 SceneProjectionMatrix() {
    // The half angle is taken as a float before its cotangent.
    const float halfFov = static_cast<float>(std::numbers::pi / 8.0);
    const float cotHalfFov = static_cast<float>(1.0 / std::tan(static_cast<double>(halfFov)));
    const float depthScale = static_cast<float>(kFarPlane / (kFarPlane - kNearPlane));
    Matrix4 m{};
    m.m[0][0] = cotHalfFov;
    m.m[1][1] = cotHalfFov;
    m.m[2][2] = depthScale;
    m.m[2][3] = 1.0f;
    m.m[3][2] = -depthScale * static_cast<float>(kNearPlane);
    return m;
}

VisibleRange ComputeVisibleRange(std::uint32_t fftSize, double zoom, double scroll) {
    if (fftSize < 2) {
        return VisibleRange{0, 0}; // no line: the buffer holds no vertex
    }
    const std::int64_t size = fftSize;
    const std::int64_t bufferVertices = size - 1;
    std::int64_t start = 0;
    std::int64_t count = size - 2;
    if (!(zoom == 1.0 && scroll == 0.0)) {
        count = TruncSaturated(IeeeDivide(static_cast<double>(size - 2), zoom));
        const double next = static_cast<double>(count + 1);
        start = TruncSaturated((next * zoom - next) * scroll);
        if (start + count > size - 1) {
            count = size - 2 - start;
        }
    }
    start = std::clamp<std::int64_t>(start, 0, size - 2);
    count = std::clamp<std::int64_t>(count, 0, bufferVertices - start);
    return VisibleRange{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(count)};
}

LineStretch ShownLineStretch(std::uint32_t fftSize, double zoom, double scroll) {
    const VisibleRange range = ComputeVisibleRange(fftSize, zoom, scroll);
    const double step = SpectrumXStep(fftSize);
    return LineStretch{(range.start + 1.0) * step, (static_cast<double>(range.start) + range.count) * step};
}

} // namespace ondavix
