// The history ring on the device: lines written frame by frame into a ring of slots and drawn
// behind the newest in one call, read back from the render target. Each frame's line stands at an
// x of its own (a peak that moves), so the picture shows which slot was drawn at which age.
#include <gtest/gtest.h>

#include <windows.h>
#include <d3d11.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ForcedFeatureLevel.h"
#include "RenderTargetReadback.h"
#include "TestWindow.h"
#include "d3d/D3DRendererBackend.h"
#include "scene/MatrixMath.h"

namespace ondavix {
namespace {

using test::PixelImage;
using test::ReadBackRenderTarget;
using test::Rgba8;

constexpr int kSize = 200;
constexpr std::uint32_t kSlots = 4;
constexpr float kDepthStep = 0.5f;

// Perspective that divides by the model's z and keeps depth at 0.5 (row vectors: clip = (x, y,
// z / 2, z)). A line at z = 1 + age * 0.5 shows at x / (1 + age * 0.5).
Matrix4 DivideByDepth()
{
    Matrix4 m{};
    m.m[0][0] = 1.0f;
    m.m[1][1] = 1.0f;
    m.m[2][2] = 0.5f;
    m.m[2][3] = 1.0f;
    return m;
}

// Where frame f's line stands: apart from each other at every age drawn.
constexpr std::array<float, 6> kFrameX{-0.9f, -0.6f, -0.3f, 0.15f, 0.45f, 0.9f};

// Frame f's line: a red vertical segment at its x from y -0.5 to 0.5, at z 1.
std::array<TColorVertex, 2> FrameLine(int frame)
{
    const float x = kFrameX[static_cast<std::size_t>(frame)];
    return {TColorVertex{x, -0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f}, TColorVertex{x, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f}};
}

// The column a line of frame f shows in at an age.
double ColumnOf(int frame, int age)
{
    const double ndc = kFrameX[static_cast<std::size_t>(frame)] / (1.0 + kDepthStep * age);
    return (ndc + 1.0) / 2.0 * kSize - 0.5;
}

// The lit pixel of the middle row nearest a column, within 1.5 pixels.
const Rgba8* LitNear(const PixelImage& image, double column)
{
    const Rgba8* found = nullptr;
    double best = 2.0;
    for (int x = static_cast<int>(std::floor(column - 1.5)); x <= static_cast<int>(std::ceil(column + 1.5)); ++x) {
        if (x < 0 || x >= kSize) continue;
        const Rgba8& pixel = image.At(static_cast<UINT>(x), kSize / 2);
        if (pixel[0] + pixel[1] + pixel[2] > 60 && std::abs(x - column) < best) {
            best = std::abs(x - column);
            found = &pixel;
        }
    }
    return found;
}

// On a device of each feature level the view accepts: the ring is read as a typed buffer, which
// vertex programs of feature level 10_0 can read.
class LineHistoryOnTheDevice : public ::testing::TestWithParam<D3D_FEATURE_LEVEL> {};

TEST_P(LineHistoryOnTheDevice, DrawsTheRingOldestFirstBehindTheNewestFadedByAge)
{
    test::TestWindow window(kSize, kSize);
    const auto renderer =
        CreateD3DRendererFactory(test::CreatorAtLevel(GetParam()))->Create(window.Handle(), kSize, kSize, 1);
    ASSERT_NE(renderer->Device(), nullptr);
    EXPECT_EQ(static_cast<ID3D11Device*>(renderer->Device())->GetFeatureLevel(), GetParam());
    VertexBufferRef ring = renderer->CreateLineHistory(kSlots, 2);
    ASSERT_NE(ring, nullptr);

    // Six frames into four slots: frame f in slot f mod 4, so frames 4 and 5 overwrote 0 and 1.
    constexpr int kFrames = static_cast<int>(kFrameX.size());
    for (int frame = 0; frame < kFrames; ++frame) {
        const auto line = FrameLine(frame);
        ASSERT_TRUE(renderer->WriteHistoryLine(*ring, static_cast<std::uint32_t>(frame) % kSlots, line)) << frame;
    }
    LineHistoryDraw draw;
    draw.model = IdentityMatrix();
    draw.view = IdentityMatrix();
    draw.projection = DivideByDepth();
    draw.fadeColor = TFourSingleArray{0.0f, 0.0f, 1.0f, 1.0f}; // blue
    draw.slots = kSlots;
    draw.newest = (kFrames - 1) % kSlots;
    draw.behind = kSlots - 1;
    draw.lineVertices = 2;
    draw.first = 0;
    draw.count = 2;
    draw.depthStep = kDepthStep;

    ASSERT_EQ(renderer->Clear(TFourSingleArray{0, 0, 0, 1}), S_OK);
    renderer->DrawLineHistory(*ring, draw);
    const PixelImage image = ReadBackRenderTarget(static_cast<ID3D11DeviceContext*>(renderer->DeviceContext()));
    EXPECT_EQ(renderer->Present(), S_OK);

    // Age a is frame 5 - a, red blended towards blue by a / 4.
    for (int age = 1; age <= 3; ++age) {
        SCOPED_TRACE("age " + std::to_string(age));
        const int frame = kFrames - 1 - age;
        const Rgba8* pixel = LitNear(image, ColumnOf(frame, age));
        ASSERT_NE(pixel, nullptr) << "frame " << frame << " not near column " << ColumnOf(frame, age);
        const double share = static_cast<double>(age) / kSlots;
        EXPECT_NEAR((*pixel)[0], 255.0 * (1.0 - share), 2.0) << "red";
        EXPECT_NEAR((*pixel)[1], 0.0, 2.0) << "green";
        EXPECT_NEAR((*pixel)[2], 255.0 * share, 2.0) << "blue";
    }
    // Nothing else: the newest line is not the history's to draw, and the overwritten frames 0 and
    // 1 are gone, at whatever age a wrong slot order would have put them.
    for (int age = 0; age <= 3; ++age) {
        for (const int frame : {0, 1, kFrames - 1}) {
            EXPECT_EQ(LitNear(image, ColumnOf(frame, age)), nullptr) << "frame " << frame << " at age " << age;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FeatureLevels, LineHistoryOnTheDevice,
                         ::testing::Values(D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0),
                         [](const auto& info) { return std::string("Level") + test::LevelName(info.param); });

} // namespace
} // namespace ondavix
