#include <gtest/gtest.h>

#include "StageBench.h"
#include "view/frame/SourceValuesStage.h"

namespace ondavix::fakes {
namespace {

struct SourceCase {
    const char* name;
    std::vector<float> source;
    FetchResult result;
    bool sourceChangesSize;
    StageResult expected;
    std::vector<float> values; // after the stage
};

class SourceValuesStageTest : public ::testing::TestWithParam<SourceCase> {};

TEST_P(SourceValuesStageTest, TakesTheSourcesValuesOverZerosOrEndsTheFrame) {
    const SourceCase& c = GetParam();
    StageBench bench;
    bench.values.assign(8, 9.0f); // the previous frame's
    bench.inputs.source = c.source;
    bench.inputs.result = c.result;
    if (c.sourceChangesSize) bench.inputs.duringFetch = [&] { bench.inputs.fftSize = 16; };
    LineFrame frame = bench.Frame();

    const DrawnLine drawn;
    EXPECT_EQ(bench.Run(SourceValuesStage(drawn), frame), c.expected);
    EXPECT_EQ(bench.inputs.valuesAtFetch, std::vector<float>(8, 0.0f));
    EXPECT_EQ(bench.values, c.values);
}

const std::vector<float> kPartial{0.5f, 1.0f, 2.0f};
const std::vector<float> kPartialOverZeros{0.5f, 1.0f, 2.0f, 0, 0, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Sources, SourceValuesStageTest,
    ::testing::Values(SourceCase{"PartFrame", kPartial, FetchResult::GoOn, false, StageResult::Continue, kPartialOverZeros},
                      SourceCase{"NothingWritten", {}, FetchResult::GoOn, false, StageResult::Continue,
                                 std::vector<float>(8, 0.0f)},
                      SourceCase{"NothingNew", kPartial, FetchResult::Skip, false, StageResult::EndFrame, kPartialOverZeros},
                      SourceCase{"SizeChangedBySource", kPartial, FetchResult::GoOn, true, StageResult::EndFrame,
                                 kPartialOverZeros}),
    [](const auto& info) { return std::string(info.param.name); });

// A source with nothing new ends the frame while the options stay; once they change, the frame is
// drawn again from the values last drawn, so that the picture follows the options at once.
TEST(SourceValuesStageOptions, OptionsChangedWhileTheSourceSkipsAreDrawnFromTheLastLine) {
    StageBench bench;
    bench.values.assign(8, 9.0f);
    DrawnLine drawn;
    SourceValuesStage stage(drawn);
    bench.inputs.source = kPartial;
    bench.inputs.result = FetchResult::GoOn;
    {
        LineFrame frame = bench.Frame();
        ASSERT_EQ(bench.Run(stage, frame), StageResult::Continue);
    }
    bench.drawing.builtWith = bench.inputs.options; // as the settings stage after it writes down
    const std::vector<float> lastDrawn{0.25f, 0.5f, 0.75f, 1, 0, 0, 0, 0}; // after the value stages
    drawn.Publish(lastDrawn, FrequencyMapping{});

    bench.inputs.result = FetchResult::Skip;
    struct Step {
        const char* name;
        void (*change)(ViewOptions&);
        StageResult expected;
    };
    const Step steps[] = {
        {"same options", [](ViewOptions&) {}, StageResult::EndFrame},
        {"peak hold on", [](ViewOptions& o) { o.peakHold = true; }, StageResult::Continue},
        {"unchanged since", [](ViewOptions&) {}, StageResult::EndFrame},
        {"history on", [](ViewOptions& o) { o.historyLines = 4; }, StageResult::Continue},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(bench.inputs.options);
        LineFrame frame = bench.Frame();
        EXPECT_EQ(bench.Run(stage, frame), step.expected);
        if (step.expected == StageResult::Continue) {
            EXPECT_EQ(bench.values, lastDrawn);
            bench.drawing.builtWith = bench.inputs.options;
        }
    }
}

} // namespace
} // namespace ondavix::fakes
