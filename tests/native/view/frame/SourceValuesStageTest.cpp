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

    EXPECT_EQ(SourceValuesStage().Run(frame), c.expected);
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

} // namespace
} // namespace ondavix::fakes
