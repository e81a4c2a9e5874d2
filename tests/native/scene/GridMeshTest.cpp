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

using GridPoints = std::array<Point, kGridVertexCount>;

// The level lines stand at 21/221, 9/49, 19/59 and 5/9 of the height (the -75, -60, -40 and -20 dB
// captions), between the base line and the top line, each as the float nearest to its fraction.
const std::array<float, 6> kHeights{0.0f,
                                    static_cast<float>(21.0 / 221.0),
                                    static_cast<float>(9.0 / 49.0),
                                    static_cast<float>(19.0 / 59.0),
                                    static_cast<float>(5.0 / 9.0),
                                    1.0f};

// The left edge, then the frequency lines from the lowest caption's to the band's right edge.
// 2120/9, 4240/9 and 8480/9 double from line to line (the 1/8, 1/4 and 1/2 lines). The others are
// the grid's own numbers, not fractions of one width: the 1/24 line at 79.5, the 3/4 line at
// 1407.0796 (3/4 of 1879.38 would be 1409.535) and the right edge at 1879.38; the fractions say which
// caption a line carries, not where exactly it stands.
const std::array<float, 7> kVerticals{0.0f,
                                      79.5f,
                                      static_cast<float>(2120.0 / 9.0),
                                      static_cast<float>(4240.0 / 9.0),
                                      static_cast<float>(8480.0 / 9.0),
                                      1407.0796f,
                                      1879.38f};
constexpr float kRightEdge = 1879.38f;

// The gradient grid's horizontal lines end at these multiples of 954 (shorter towards the top),
// its vertical lines at these heights (lower towards the right; the left edge runs full height).
constexpr std::array<double, 6> kGradientEndFactors{2.1, 1.8, 1.6, 1.4, 1.0, 0.6};
constexpr std::array<float, 7> kGradientTops{1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.4f, 0.2f};

// Line list: the six horizontal lines from the left, bottom to top, then the seven vertical lines
// from the bottom, left to right (vertices 2i and 2i+1 are one line).
GridPoints Grid(bool gradient) {
    GridPoints points{};
    std::size_t i = 0;
    for (std::size_t line = 0; line < kHeights.size(); ++line) {
        const float end = gradient ? static_cast<float>(kGradientEndFactors[line] * 954.0) : kRightEdge;
        points[i++] = {0.0f, kHeights[line]};
        points[i++] = {end, kHeights[line]};
    }
    for (std::size_t line = 0; line < kVerticals.size(); ++line) {
        points[i++] = {kVerticals[line], 0.0f};
        points[i++] = {kVerticals[line], gradient ? kGradientTops[line] : 1.0f};
    }
    return points;
}

void ExpectPositions(const std::array<TColorVertex, kGridVertexCount>& got, const GridPoints& expected) {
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

// The numbers the grid is known by, as both builders write them: the shortest decimals of the floats
// nearest to the fractions above.
TEST(GridMesh, LinesStandAtTheFloatsOfTheirExactFractions) {
    struct Case {
        const char* name;
        float got;
        float expected;
    };
    const auto plain = PlainGridVertices();
    const auto gradient = GradientGridVertices(0xFF00FF00u, 0xFF000000u);
    const Case cases[] = {
        {"-75 dB line, plain", plain[2].y, 0.095022626f},  {"-60 dB line, plain", plain[4].y, 0.18367347f},
        {"-40 dB line, plain", plain[6].y, 0.3220339f},    {"-20 dB line, plain", plain[8].y, 0.5555556f},
        {"1/8 line, plain", plain[16].x, 235.55556f},      {"1/4 line, plain", plain[18].x, 471.1111f},
        {"1/2 line, plain", plain[20].x, 942.2222f},       {"-75 dB line, gradient", gradient[2].y, 0.095022626f},
        {"1/2 line, gradient", gradient[20].x, 942.2222f}, {"base line end, gradient", gradient[1].x, 2003.4f},
        {"-75 dB end, gradient", gradient[3].x, 1717.2f},  {"-60 dB end, gradient", gradient[5].x, 1526.4f},
        {"-40 dB end, gradient", gradient[7].x, 1335.6f},  {"-20 dB end, gradient", gradient[9].x, 954.0f},
        {"top line end, gradient", gradient[11].x, 572.4f},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(GridMesh, PlainGridHasFullLinesInOneGrey) {
    const auto vertices = PlainGridVertices();
    ExpectPositions(vertices, Grid(false));
    for (const TColorVertex& v : vertices) {
        ExpectColor(v, 0.12f, 0.12f, 0.12f, 1.0f);
    }
}

TEST(GridMesh, GradientGridFadesFromGridToBackgroundColor) {
    const auto vertices = GradientGridVertices(0xFF00FF00u, 0xFF000000u);
    ExpectPositions(vertices, Grid(true));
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
