#include <gtest/gtest.h>

#include "StageBench.h"
#include "view/frame/PeakLineStage.h"

namespace ondavix::fakes {
namespace {

// Peaks 16 at bin 2 and 1 at bin 4: y = 0.75 * peak^(1/4) gives 1.5 at vertex 1 and 0.75 at
// vertex 3; every vertex in the peak colour, opaque green here.
const std::vector<float> kPeaks{0, 0, 16, 0, 1, 0, 0, 0};

struct PeakLineCase {
    const char* name;
    bool peakHold;
    bool hasBuffer;
    bool failMap;
    bool logAxis;
    std::vector<std::string> ops;
    bool built;
};

class PeakLineStageTest : public ::testing::TestWithParam<PeakLineCase> {};

TEST_P(PeakLineStageTest, BuildsThePeaksAsALineInThePeakColour) {
    const PeakLineCase& c = GetParam();
    StageBench bench;
    if (c.hasBuffer) bench.MakePeakBuffer(7);
    bench.log.failMap = c.failMap;
    bench.drawing.peakLineBuilt = true; // an earlier frame's
    bench.inputs.options.peakHold = c.peakHold;
    bench.inputs.options.peakColor = 0xFF00FF00u;
    if (c.logAxis) bench.UseLogAxis();
    LineFrame frame = bench.Frame();
    if (c.peakHold) frame.line.peaks = kPeaks;

    EXPECT_EQ(bench.Run(PeakLineStage(), frame), StageResult::Continue);
    EXPECT_EQ(bench.Ops(), c.ops);
    EXPECT_EQ(bench.drawing.peakLineBuilt, c.built);
    if (!c.built) return;
    const std::vector<TColorVertex> line = bench.log.Read().lastLine;
    ASSERT_EQ(line.size(), 7u);
    EXPECT_FLOAT_EQ(line[1].y, 1.5f);
    EXPECT_FLOAT_EQ(line[3].y, 0.75f);
    // Value 2 (200 Hz) at 234.88 * 2.25 on the axis of 100 to 1600 Hz, else at 2 * 234.88.
    EXPECT_FLOAT_EQ(line[1].x, (c.logAxis ? 2.25f : 2.0f) * kXStep8);
    for (const TColorVertex& v : line) {
        EXPECT_EQ(v.r, 0.0f);
        EXPECT_EQ(v.g, 1.0f);
        EXPECT_EQ(v.b, 0.0f);
        EXPECT_EQ(v.a, 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    PeakLines, PeakLineStageTest,
    ::testing::Values(PeakLineCase{"Off", false, true, false, false, {}, false},
                      PeakLineCase{"Made", true, false, false, false, {"CreateDynamic(#1,7)"}, true},
                      PeakLineCase{"Written", true, true, false, false, {"Write(#1,7)"}, true},
                      PeakLineCase{"OnTheAxis", true, true, false, true, {"Write(#1,7)"}, true},
                      PeakLineCase{"MapFailed", true, true, true, false, {"WriteFailed(#1)"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ondavix::fakes
