#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "FloatBits.h"
#include "scene/FrameTransforms.h"
#include "scene/GridMesh.h"
#include "scene/MatrixMath.h"

namespace ondavix {
namespace {

using testing::Bits;

Matrix4 Diagonal(float a, float b) {
    Matrix4 m = IdentityMatrix();
    m.m[0][0] = a;
    m.m[1][1] = b;
    return m;
}

void ExpectMatrixBits(const Matrix4& got, const Matrix4& expected) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(got.m[r][c], expected.m[r][c]) << "_" << r + 1 << c + 1;
        }
    }
}

TEST(FrameTransforms, GridWorldScalesModelSpace) {
    const Matrix4 world = GridWorldMatrix();
    EXPECT_EQ(Bits(world.m[0][0]), 0x3BD184C2u); // 0.006394
    EXPECT_EQ(Bits(world.m[1][1]), 0x4134CCCDu); // 11.3
    ExpectMatrixBits(world, Diagonal(world.m[0][0], world.m[1][1]));
}

TEST(FrameTransforms, SpectrumWorldStretchesWithZoom) {
    ExpectMatrixBits(SpectrumWorldMatrix(1.0), GridWorldMatrix());
    EXPECT_EQ(SpectrumWorldMatrix(2.0).m[0][0], 0.012788f);
    EXPECT_EQ(Bits(SpectrumWorldMatrix(2.0).m[1][1]), 0x4134CCCDu);
    // Absurd zooms give IEEE results, never undefined conversions.
    EXPECT_EQ(SpectrumWorldMatrix(1e300).m[0][0], std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(SpectrumWorldMatrix(std::nan("")).m[0][0]));
}

// Where a point of the line's model space lands across the picture (clip x, -1 .. 1) at a zoom and
// scroll, through the line's own transforms.
double LineClipX(double modelX, double zoom, double scroll) {
    const Matrix4 toClip = Multiply(Multiply(SpectrumWorldMatrix(zoom), SceneViewMatrix(SpectrumCameraX(zoom, scroll))),
                                    SceneProjectionMatrix());
    const Vector4 p = TransformPoint(Vector4{static_cast<float>(modelX), 0, 0, 1}, toClip);
    return p.x / p.w;
}

struct CameraCase {
    double zoom, scroll;
};

// Zoom shows 1 / zoom of the band, starting scroll * (1 - 1 / zoom) of the way along it; the camera
// must put that part where zoom 1 puts the whole band: its start where the band starts (scroll 0
// keeps the first vertex in place), its end where the band ends (scroll 1 brings the last vertex to
// the right edge). The band runs from 0 to the grid's right edge, 1879.38. Within a thousandth of
// the picture's half width, half a pixel of a 1000-pixel panel.
TEST(FrameTransforms, CameraPutsTheShownPartWhereZoomOnePutsTheBand) {
    constexpr double kBand = 1879.38;
    const CameraCase cases[] = {{1.0, 0.0}, {1.0, 0.5}, {1.0, 1.0}, {2.0, 0.0}, {2.0, 1.0}, {4.0, 0.5}, {8.0, 0.25}};
    for (const CameraCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "zoom " << c.zoom << ", scroll " << c.scroll);
        const double shownStart = c.scroll * (1.0 - 1.0 / c.zoom) * kBand;
        const double shownEnd = shownStart + kBand / c.zoom;
        EXPECT_NEAR(LineClipX(shownStart, c.zoom, c.scroll), LineClipX(0.0, 1.0, 0.0), 1e-3) << "start";
        EXPECT_NEAR(LineClipX(shownEnd, c.zoom, c.scroll), LineClipX(kBand, 1.0, 0.0), 1e-3) << "end";
    }
    // At zoom 1 the line's camera is the grid's, whatever the scroll.
    EXPECT_EQ(SpectrumCameraX(1.0, 0.0), 5.99712f);
    EXPECT_EQ(SpectrumCameraX(1.0, 0.7), 5.99712f);
}

TEST(FrameTransforms, ViewLooksStraightAtThePlane) {
    Matrix4 expected = IdentityMatrix();
    expected.m[3][0] = -5.99712f;
    expected.m[3][1] = -5.6f;
    expected.m[3][2] = 15.0f;
    ExpectMatrixBits(SceneViewMatrix(5.99712f), expected);
    EXPECT_EQ(SceneViewMatrix(18.5f).m[3][0], -18.5f);
}

TEST(FrameTransforms, ProjectionHasFixedAspectAndFarPlane) {
    const Matrix4 p = SceneProjectionMatrix();
    Matrix4 expected{};
    expected.m[0][0] = testing::FromBits(0x401A8279u); // cot of pi/8 taken as a float
    expected.m[1][1] = testing::FromBits(0x401A8279u);
    expected.m[2][2] = testing::FromBits(0x3F8000A8u); // 1.00002
    expected.m[2][3] = 1.0f;
    expected.m[3][2] = testing::FromBits(0xBF8000A8u); // -1.00002
    ExpectMatrixBits(p, expected);
}

TEST(FrameTransforms, GridFillsThePictureAroundTheCamera) {
    // The grid's left and right edges land symmetric about the centre, just inside the picture.
    const Matrix4 toClip =
        Multiply(Multiply(GridWorldMatrix(), SceneViewMatrix(SpectrumCameraX(1.0, 0.0))), SceneProjectionMatrix());
    const auto grid = PlainGridVertices();
    const Vector4 left = TransformPoint(Vector4{grid[0].x, grid[0].y, grid[0].z, 1}, toClip);
    const Vector4 right = TransformPoint(Vector4{grid[1].x, grid[1].y, grid[1].z, 1}, toClip);
    EXPECT_NEAR(left.x / left.w, -0.965, 0.01);
    EXPECT_NEAR(right.x / right.w, 0.969, 0.01);
    const Vector4 top = TransformPoint(Vector4{0, 1, 0, 1}, toClip);
    EXPECT_GT(top.y / top.w, 0.9);
    EXPECT_LT(top.y / top.w, 1.0);
}

struct RangeCase {
    std::uint32_t fftSize;
    double zoom, scroll;
    std::uint32_t start, count;
};

TEST(ComputeVisibleRange, FollowsZoomAndScroll) {
    const RangeCase cases[] = {
        {2048, 1.0, 0.0, 0, 2046},    // whole band, last vertex not drawn
        {2048, 1.0, 0.5, 0, 2046},
        {2048, 2.0, 0.5, 512, 1023},
        {2048, 2.0, 1.0, 1024, 1023}, // reaches the buffer's last vertex
        {2048, 3.0, 1.0, 1366, 680},  // count cut back
        {2048, 4.0, 0.25, 384, 511},
        {128, 1.0, 0.0, 0, 126},
        {16384, 2.0, 0.0, 0, 8191},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fftSize << " zoom " << c.zoom << " scroll " << c.scroll);
        const VisibleRange range = ComputeVisibleRange(c.fftSize, c.zoom, c.scroll);
        EXPECT_EQ(range.start, c.start);
        EXPECT_EQ(range.count, c.count);
    }
}

TEST(ComputeVisibleRange, StaysInsideTheBufferForAnyInput) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double zooms[] = {0.0, -0.0, -1.0, 0.5, 1e-300, 1e300, 4.9e-324, nan, inf, -inf, 1.0, 2.0};
    const double scrolls[] = {0.0, 1.0, -1.0, 2.0, 0.5, 1e300, -1e300, nan, inf, -inf};
    for (const std::uint32_t size : {0u, 1u, 2u, 3u, 128u, 2048u, 16384u, 0xFFFFFFFFu}) {
        for (const double zoom : zooms) {
            for (const double scroll : scrolls) {
                SCOPED_TRACE(::testing::Message() << size << " zoom " << zoom << " scroll " << scroll);
                const VisibleRange range = ComputeVisibleRange(size, zoom, scroll);
                const std::uint64_t vertices = size == 0 ? 0 : size - 1u;
                EXPECT_LE(std::uint64_t{range.start} + range.count, vertices);
                if (size >= 2) {
                    EXPECT_LE(range.start, size - 2u);
                }
            }
        }
    }
}

TEST(ComputeVisibleRange, ClampsRangesTheFormulaPutsOutside) {
    // Zoom below 1 scrolled to the end would start before the buffer: everything is drawn.
    const VisibleRange wide = ComputeVisibleRange(2048, 0.5, 1.0);
    EXPECT_EQ(wide.start, 0u);
    EXPECT_EQ(wide.count, 2047u);
    // Scrolled beyond the end: nothing is left to draw.
    const VisibleRange beyond = ComputeVisibleRange(2048, 2.0, 3.0);
    EXPECT_EQ(beyond.start, 2046u);
    EXPECT_EQ(beyond.count, 0u);
    // A zoom of 0 cannot be divided by: nothing but the clamps remain, no undefined arithmetic.
    const VisibleRange zero = ComputeVisibleRange(2048, 0.0, 0.0);
    EXPECT_EQ(zero.start, 0u);
    EXPECT_EQ(zero.count, 2046u);
}

} // namespace
} // namespace ondavix
