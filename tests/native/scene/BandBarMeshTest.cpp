#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scene/BandBarMesh.h"

namespace ondavix {
namespace {

// Two bars: value 1 (y = 0.75 * 1^(1/4) = 0.75) from x 10 to 20, and value 16 (y = 1.5) from 20 to 40
// marked narrow. Yellow-red colours the line by height: (1, 1 - min(y, 1), 0); a narrow bar at half
// intensity.
TEST(BandBarMeshTest, BarsStandOnTheBaseLineInTheLinesColours) {
    const std::vector<float> values{1.0f, 16.0f};
    const std::vector<BarSpan> spans{{10, 20, false}, {20, 40, true}};
    std::vector<TColorVertex> out(10);
    ASSERT_EQ(BuildBarVertices(values, spans, 1.0, 0, out), 2u);
    struct Expected { float x, y, r, g; } expected[] = {
        {10, 0, 1, 1},      {10, 0.75f, 1, 0.25f}, {20, 0.75f, 1, 0.25f}, {20, 0, 1, 1},
        {20, 0, 0.5f, 0.5f}, {20, 1.5f, 0.5f, 0},   {40, 1.5f, 0.5f, 0},    {40, 0, 0.5f, 0.5f},
        {40, 0, 0.5f, 0.5f}, {40, 0, 0.5f, 0.5f}, // the rest repeats the last vertex
    };
    for (std::size_t v = 0; v < out.size(); ++v) {
        EXPECT_FLOAT_EQ(out[v].x, expected[v].x) << v;
        EXPECT_FLOAT_EQ(out[v].y, expected[v].y) << v;
        EXPECT_FLOAT_EQ(out[v].z, -0.01f) << v;
        EXPECT_FLOAT_EQ(out[v].r, expected[v].r) << v;
        EXPECT_FLOAT_EQ(out[v].g, expected[v].g) << v;
        EXPECT_FLOAT_EQ(out[v].b, 0.0f) << v;
    }
}

// What does not fit is left out; a value the line could not draw (negative, NaN) lies on the base line.
TEST(BandBarMeshTest, BarsThatDoNotFitAreLeftOutAndFailingValuesLieFlat) {
    const std::vector<float> values{-1.0f, std::nanf(""), 1.0f};
    const std::vector<BarSpan> spans{{0, 1, false}, {1, 2, false}, {2, 3, false}};
    std::vector<TColorVertex> out(9);
    ASSERT_EQ(BuildBarVertices(values, spans, 1.0, 0, out), 2u);
    for (std::size_t v = 0; v < 8; ++v) EXPECT_EQ(out[v].y, 0.0f) << v;
    EXPECT_EQ(out[8].x, 2.0f) << "the last written vertex repeated";
}

TEST(BandBarMeshTest, CapsCrossEachBarsTopInTheirColour) {
    const std::vector<float> peaks{1.0f, 16.0f};
    const std::vector<BarSpan> spans{{10, 20, false}, {20, 40, false}};
    std::vector<TColorVertex> out(8);
    ASSERT_EQ(BuildBarCapVertices(peaks, spans, 1.0, TFourSingleArray{0.2f, 0.4f, 0.6f, 1.0f}, out), 2u);
    const float xs[] = {10, 20, 20, 20, 20, 40, 40, 40};
    const float ys[] = {0.75f, 0.75f, 0.75f, 0.75f, 1.5f, 1.5f, 1.5f, 1.5f};
    for (std::size_t v = 0; v < 8; ++v) {
        EXPECT_FLOAT_EQ(out[v].x, xs[v]) << v;
        EXPECT_FLOAT_EQ(out[v].y, ys[v]) << v;
        EXPECT_FLOAT_EQ(out[v].g, 0.4f) << v;
    }
}

TEST(BandBarMeshTest, TheVisibleBarsAreThoseReachingIntoTheStretch) {
    const std::vector<BarSpan> spans{{0, 10, false}, {10, 20, false}, {20, 40, false}, {40, 80, false}};
    struct Case { double left, right; std::uint32_t start, count; } cases[] = {
        {0, 80, 0, 16}, {15, 30, 4, 8}, {41, 42, 12, 4}, {81, 90, 0, 0}, {-5, -1, 0, 0},
    };
    for (const Case& c : cases) {
        const VisibleRange range = BarsVisibleRange(spans, c.left, c.right);
        EXPECT_EQ(range.start, c.start) << c.left;
        EXPECT_EQ(range.count, c.count) << c.left;
    }
}

// Bars cut to the stretch the line shows: a bar reaching past an end ends there, one inside keeps
// its edges, one wholly outside shrinks to the nearer end; an empty stretch (nothing shown) leaves
// none wider than nothing. The narrow mark stays.
TEST(BandBarMeshTest, BarsAreCutToTheShownStretch) {
    const std::vector<BarSpan> spans{{0, 10, false}, {10, 20, true}, {20, 40, false}, {40, 80, false}};
    struct Case {
        LineStretch shown;
        float lefts[4], rights[4];
    } cases[] = {
        {{0, 80}, {0, 10, 20, 40}, {10, 20, 40, 80}},
        {{15, 30}, {15, 15, 20, 30}, {15, 20, 30, 30}},
        {{12.5, 12.75}, {12.5, 12.5, 12.75, 12.75}, {12.5, 12.75, 12.75, 12.75}},
        {{30, 20}, {30, 30, 30, 30}, {30, 30, 30, 30}},
    };
    for (const Case& c : cases) {
        std::vector<BarSpan> out(4);
        ClipBarSpans(spans, c.shown, out);
        for (std::size_t b = 0; b < 4; ++b) {
            EXPECT_EQ(out[b].left, c.lefts[b]) << c.shown.left << " bar " << b;
            EXPECT_EQ(out[b].right, c.rights[b]) << c.shown.left << " bar " << b;
            EXPECT_EQ(out[b].narrow, spans[b].narrow);
        }
    }
    EXPECT_EQ(BarsVisibleRange(spans, 30, 20).count, 0u) << "an empty stretch shows no bar";
}

} // namespace
} // namespace ondavix
