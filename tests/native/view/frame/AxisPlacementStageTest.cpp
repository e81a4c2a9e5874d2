#include <gtest/gtest.h>

#include <cmath>

#include "StageBench.h"
#include "view/frame/AxisPlacementStage.h"

namespace ondavix::fakes {
namespace {

// An axis from 100 to 1600 Hz (four octaves) over 8 values of 100 Hz: value k at 100 k Hz goes to
// x = 234.88 * (1 + 5 * log2(k) / 4). Value 0 has no place: far to the left.
struct PlacementCase {
    const char* name;
    bool logAxis;
    bool lineInBuffer;
    std::vector<float> expectedX; // of vertices 0, 1 and 3 (values 1, 2 and 4)
};

class AxisPlacementStageTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(AxisPlacementStageTest, MovesTheLineInTheBlockToItsPlacesOnTheAxis) {
    const PlacementCase& c = GetParam();
    StageBench bench;
    for (std::size_t v = 0; v < bench.vertices.size(); ++v) bench.vertices[v].x = static_cast<float>(v + 1) * kXStep8;
    bench.vertices[6].x = 0.0f; // a filler vertex of value 0
    if (c.logAxis) bench.UseLogAxis();
    LineFrame frame = bench.Frame();
    frame.lineInBuffer = c.lineInBuffer;

    EXPECT_EQ(bench.Run(AxisPlacementStage(), frame), StageResult::Continue);
    EXPECT_FLOAT_EQ(bench.vertices[0].x, c.expectedX[0]);
    EXPECT_FLOAT_EQ(bench.vertices[1].x, c.expectedX[1]);
    EXPECT_FLOAT_EQ(bench.vertices[3].x, c.expectedX[2]);
    if (c.logAxis && !c.lineInBuffer) {
        EXPECT_LT(bench.vertices[6].x, -1e29f);
    } else {
        EXPECT_EQ(bench.vertices[6].x, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Axes, AxisPlacementStageTest,
    ::testing::Values(PlacementCase{"Linear", false, false, {kXStep8, 2 * kXStep8, 4 * kXStep8}},
                      PlacementCase{"Logarithmic", true, false, {kXStep8, 2.25f * kXStep8, 3.5f * kXStep8}},
                      PlacementCase{"LineAlreadyInBuffer", true, true, {kXStep8, 2 * kXStep8, 4 * kXStep8}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ondavix::fakes
