#include "scene/GridMesh.h"

#include "scene/ArgbColor.h"

namespace ondavix {
namespace {

// Heights of the level lines: 21/221, 9/49, 19/59 and 5/9 of the full height, where the
// -75, -60, -40 and -20 dB captions sit.
constexpr float kLevel75 = 0.095022626f;
constexpr float kLevel60 = 0.18367347f;
constexpr float kLevel40 = 0.3220339f;
constexpr float kLevel20 = 0.5555556f;

// The right edge of the band and the frequency lines of the captions for about 1/24, 1/8, 1/4, 1/2
// and 3/4 of it: where the captions appear, not exact fractions of 1879.38 (3/4 of it is 1409.5).
constexpr float kRightEdge = 1879.38f;
constexpr float kFreq6 = 79.5f;
constexpr float kFreq5 = 235.55556f;
constexpr float kFreq4 = 471.1111f;
constexpr float kFreq3 = 942.2222f;
constexpr float kFreq2 = 1407.0796f;

constexpr float kPlainGrey = 0.12f;

struct GridPoint {
    float x, y;
};

constexpr std::array<GridPoint, kGridVertexCount> kPlainPoints{{
    {0, 0}, {kRightEdge, 0},
    {0, kLevel75}, {kRightEdge, kLevel75},
    {0, kLevel60}, {kRightEdge, kLevel60},
    {0, kLevel40}, {kRightEdge, kLevel40},
    {0, kLevel20}, {kRightEdge, kLevel20},
    {0, 1}, {kRightEdge, 1},
    {0, 0}, {0, 1},
    {kFreq6, 0}, {kFreq6, 1},
    {kFreq5, 0}, {kFreq5, 1},
    {kFreq4, 0}, {kFreq4, 1},
    {kFreq3, 0}, {kFreq3, 1},
    {kFreq2, 0}, {kFreq2, 1},
    {kRightEdge, 0}, {kRightEdge, 1},
}};

// Horizontal ends are 2.1, 1.8, 1.6, 1.4, 1.0 and 0.6 times 954; vertical lines stop at
// 0.9 down to 0.2 of the height, the left edge runs full height.
constexpr std::array<GridPoint, kGridVertexCount> kGradientPoints{{
    {0, 0}, {2003.4f, 0},
    {0, kLevel75}, {1717.2f, kLevel75},
    {0, kLevel60}, {1526.4f, kLevel60},
    {0, kLevel40}, {1335.6f, kLevel40},
    {0, kLevel20}, {954.0f, kLevel20},
    {0, 1}, {572.4f, 1},
    {0, 0}, {0, 1},
    {kFreq6, 0}, {kFreq6, 0.9f},
    {kFreq5, 0}, {kFreq5, 0.8f},
    {kFreq4, 0}, {kFreq4, 0.7f},
    {kFreq3, 0}, {kFreq3, 0.6f},
    {kFreq2, 0}, {kFreq2, 0.4f},
    {kRightEdge, 0}, {kRightEdge, 0.2f},
}};

// Which gradient vertices take the grid colour; the others take the background colour. The
// base line is grid colour at both ends, the top line background colour at both ends.
constexpr std::array<bool, kGridVertexCount> kGradientUsesGridColor{{
    true, true,
    true, false,
    true, false,
    true, false,
    true, false,
    false, false,
    true, false,
    true, false,
    true, false,
    true, false,
    true, false,
    true, false,
    true, false,
}};

TColorVertex MakeVertex(const GridPoint& p, const TFourSingleArray& c) {
    return TColorVertex{p.x, p.y, 0.0f, c.r, c.g, c.b, c.a};
}

} // namespace

std::array<TColorVertex, kGridVertexCount> PlainGridVertices() {
    const TFourSingleArray grey{kPlainGrey, kPlainGrey, kPlainGrey, 1.0f};
    std::array<TColorVertex, kGridVertexCount> vertices{};
    for (std::size_t i = 0; i < kGridVertexCount; ++i) {
        vertices[i] = MakeVertex(kPlainPoints[i], grey);
    }
    return vertices;
}

std::array<TColorVertex, kGridVertexCount> GradientGridVertices(std::uint32_t gridColor,
                                                                std::uint32_t backgroundColor) {
    const TFourSingleArray grid = ArgbToFloats(gridColor);
    const TFourSingleArray background = ArgbToFloats(backgroundColor);
    std::array<TColorVertex, kGridVertexCount> vertices{};
    for (std::size_t i = 0; i < kGridVertexCount; ++i) {
        vertices[i] = MakeVertex(kGradientPoints[i], kGradientUsesGridColor[i] ? grid : background);
    }
    return vertices;
}

} // namespace ondavix
