#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <set>

#include "scene/GridMesh.h"

namespace ondavix {
namespace {

struct Point {
    float x, y;
};

// The grid's vertex table, as both variants must produce it (line list: 2i and 2i+1 are a line).
constexpr std::array<Point, kGridVertexCount> kPlain{{
    {0, 0}, {1879.38f, 0}, {0, 0.095022626f}, {1879.38f, 0.095022626f},
    {0, 0.18367347f}, {1879.38f, 0.18367347f}, {0, 0.3220339f}, {1879.38f, 0.3220339f},
    {0, 0.5555556f}, {1879.38f, 0.5555556f}, {0, 1}, {1879.38f, 1},
    {0, 0}, {0, 1}, {79.5f, 0}, {79.5f, 1}, {235.55556f, 0}, {235.55556f, 1},
    {471.1111f, 0}, {471.1111f, 1}, {942.2222f, 0}, {942.2222f, 1},
    {1407.0796f, 0}, {1407.0796f, 1}, {1879.38f, 0}, {1879.38f, 1},
}};

constexpr std::array<Point, kGridVertexCount> kGradient{{
    {0, 0}, {2003.4f, 0}, {0, 0.095022626f}, {1717.2f, 0.095022626f},
    {0, 0.18367347f}, {1526.4f, 0.18367347f}, {0, 0.3220339f}, {1335.6f, 0.3220339f},
    {0, 0.5555556f}, {954, 0.5555556f}, {0, 1}, {572.4f, 1},
    {0, 0}, {0, 1}, {79.5f, 0}, {79.5f, 0.9f}, {235.55556f, 0}, {235.55556f, 0.8f},
    {471.1111f, 0}, {471.1111f, 0.7f}, {942.2222f, 0}, {942.2222f, 0.6f},
    {1407.0796f, 0}, {1407.0796f, 0.4f}, {1879.38f, 0}, {1879.38f, 0.2f},
}};

void ExpectPositions(const std::array<TColorVertex, kGridVertexCount>& got,
                     const std::array<Point, kGridVertexCount>& expected) {
    for (std::size_t i = 0; i < kGridVertexCount; ++i) {
        SCOPED_TRACE(::testing::Message() << "vertex " << i);
        EXPECT_EQ(got[i].x, expected[i].x);
        EXPECT_EQ(got[i].y, expected[i].y);
        EXPECT_EQ(got[i].z, 0.0f);
    }
}

void ExpectColor(const TColorVertex& v, float r, float g, float b, float a) {
    EXPECT_EQ(v.r, r);
    EXPECT_EQ(v.g, g);
    EXPECT_EQ(v.b, b);
    EXPECT_EQ(v.a, a);
}

TEST(GridMesh, TableNumbersAreTheFloatsOfTheirExactFractions) {
    // The level lines and frequency lines sit at exact fractions; the literals are their floats.
    EXPECT_EQ(kPlain[2].y, static_cast<float>(21.0 / 221.0));
    EXPECT_EQ(kPlain[4].y, static_cast<float>(9.0 / 49.0));
    EXPECT_EQ(kPlain[6].y, static_cast<float>(19.0 / 59.0));
    EXPECT_EQ(kPlain[8].y, static_cast<float>(5.0 / 9.0));
    EXPECT_EQ(kPlain[16].x, static_cast<float>(2120.0 / 9.0));
    EXPECT_EQ(kPlain[18].x, static_cast<float>(4240.0 / 9.0));
    EXPECT_EQ(kPlain[20].x, static_cast<float>(8480.0 / 9.0));
    const double factors[] = {2.1, 1.8, 1.6, 1.4, 1.0, 0.6};
    for (std::size_t line = 0; line < 6; ++line) {
        EXPECT_EQ(kGradient[2 * line + 1].x, static_cast<float>(factors[line] * 954.0)) << "line " << line;
    }
}

TEST(GridMesh, PlainGridHasFullLinesInOneGrey) {
    const auto vertices = PlainGridVertices();
    ExpectPositions(vertices, kPlain);
    for (const TColorVertex& v : vertices) {
        ExpectColor(v, 0.12f, 0.12f, 0.12f, 1.0f);
    }
}

TEST(GridMesh, GradientGridFadesFromGridToBackgroundColor) {
    const auto vertices = GradientGridVertices(0xFF00FF00u, 0xFF000000u);
    ExpectPositions(vertices, kGradient);
    const std::set<std::size_t> gridColored{0, 1, 2, 4, 6, 8, 12, 14, 16, 18, 20, 22, 24};
    for (std::size_t i = 0; i < kGridVertexCount; ++i) {
        SCOPED_TRACE(::testing::Message() << "vertex " << i);
        if (gridColored.count(i) != 0) {
            ExpectColor(vertices[i], 0.0f, 1.0f, 0.0f, 1.0f);
        } else {
            ExpectColor(vertices[i], 0.0f, 0.0f, 0.0f, 1.0f);
        }
    }
}

TEST(GridMesh, GradientGridConvertsArgbColors) {
    const auto vertices = GradientGridVertices(0x80FF8000u, 0x00000000u);
    ExpectColor(vertices[0], 1.0f, 0.5019608f, 0.0f, 0.5019608f);
    ExpectColor(vertices[25], 0.0f, 0.0f, 0.0f, 0.0f);
    const auto defaults = GradientGridVertices(0x33333333u, 0x00000000u);
    ExpectColor(defaults[0], 0.2f, 0.2f, 0.2f, 0.2f);
}

} // namespace
} // namespace ondavix
