#include <gtest/gtest.h>

#include "StageBench.h"
#include "view/frame/HistoryLineStage.h"

namespace ondavix::fakes {
namespace {

// Frames one after another; each writes its line into the next slot of a ring of history + 1
// slots, which starts afresh (its last slot the newest, so the first line goes to slot 0) when
// the number of lines or the axis changes.
struct HistoryFrame {
    int historyLines;
    bool logAxis = false;
};

struct HistoryCase {
    const char* name;
    std::vector<HistoryFrame> frames;
    bool creationFails;
    std::vector<std::string> ops;
    LineHistoryRing ring; // after the last frame
    bool ringAfter;
};

class HistoryLineStageTest : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(HistoryLineStageTest, WritesEachLineIntoTheNextSlotOfTheRing) {
    const HistoryCase& c = GetParam();
    StageBench bench;
    bench.log.failDynamicBuffer = c.creationFails;
    HistoryLineStage stage;
    for (const HistoryFrame& f : c.frames) {
        bench.inputs.options.historyLines = f.historyLines;
        bench.inputs.options.scale = f.logAxis ? FrequencyScale::Logarithmic : FrequencyScale::Linear;
        if (f.logAxis) bench.UseLogAxis();
        LineFrame frame = bench.Frame();
        ASSERT_EQ(bench.Run(stage, frame), StageResult::Continue);
    }
    EXPECT_EQ(bench.Ops(), c.ops);
    EXPECT_EQ(bench.history != nullptr, c.ringAfter);
    if (!c.ringAfter) return;
    const LineHistoryRing& ring = bench.drawing.history;
    EXPECT_EQ(ring.slots, c.ring.slots);
    EXPECT_EQ(ring.lineVertices, c.ring.lineVertices);
    EXPECT_EQ(ring.newest, c.ring.newest);
    EXPECT_EQ(ring.filled, c.ring.filled);
}

INSTANTIATE_TEST_SUITE_P(
    Rings, HistoryLineStageTest,
    ::testing::Values(
        HistoryCase{"Off", {{0}}, false, {}, {}, false},
        HistoryCase{"FirstLine", {{2}}, false, {"CreateHistory(#1,3x7)", "WriteHistory(#1,0,7)"}, {3, 7, 0, 1}, true},
        HistoryCase{"RingComesRound",
                    {{2}, {2}, {2}, {2}},
                    false,
                    {"CreateHistory(#1,3x7)", "WriteHistory(#1,0,7)", "WriteHistory(#1,1,7)", "WriteHistory(#1,2,7)",
                     "WriteHistory(#1,0,7)"},
                    {3, 7, 0, 3},
                    true},
        HistoryCase{"MoreLinesStartAfresh",
                    {{2}, {2}, {4}},
                    false,
                    {"CreateHistory(#1,3x7)", "WriteHistory(#1,0,7)", "WriteHistory(#1,1,7)", "CreateHistory(#2,5x7)",
                     "WriteHistory(#2,0,7)"},
                    {5, 7, 0, 1},
                    true},
        HistoryCase{"OtherAxisStartsAfresh",
                    {{2}, {2, true}},
                    false,
                    {"CreateHistory(#1,3x7)", "WriteHistory(#1,0,7)", "CreateHistory(#2,3x7)", "WriteHistory(#2,0,7)"},
                    {3, 7, 0, 1},
                    true},
        HistoryCase{"OffLetsTheRingGo", {{2}, {0}}, false, {"CreateHistory(#1,3x7)", "WriteHistory(#1,0,7)"}, {}, false},
        // A ring the device refused is not asked for again for the same shape.
        HistoryCase{"RingNotMade", {{2}, {2}}, true, {"CreateHistoryFailed(3x7)"}, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ondavix::fakes
