#include <gtest/gtest.h>

#include "StageBench.h"
#include "view/frame/PublishDrawnLineStage.h"

namespace ondavix::fakes {
namespace {

struct PublishCase {
    const char* name;
    std::vector<float> values;
    std::optional<LogFrequencyAxis> axis;
};

class PublishDrawnLineStageTest : public ::testing::TestWithParam<PublishCase> {};

TEST_P(PublishDrawnLineStageTest, HandsTheValuesAsDrawnAndTheirAxisToTheWindowThread) {
    const PublishCase& c = GetParam();
    StageBench bench;
    DrawnLine drawn;
    drawn.Publish(std::vector<float>{9, 9}, LogFrequencyAxis{1, 2, 3, 4}); // an earlier frame's
    bench.values = c.values;
    LineFrame frame = bench.Frame();
    frame.axis = c.axis;

    EXPECT_EQ(PublishDrawnLineStage(drawn).Run(frame), StageResult::Continue);
    drawn.Read([&](std::span<const float> values, const std::optional<LogFrequencyAxis>& axis) {
        EXPECT_EQ(std::vector<float>(values.begin(), values.end()), c.values);
        EXPECT_EQ(axis, c.axis);
        return 0;
    });
}

INSTANTIATE_TEST_SUITE_P(Lines, PublishDrawnLineStageTest,
                         ::testing::Values(PublishCase{"Linear", {0, 0.5f, 1, 0.25f}, std::nullopt},
                                           PublishCase{"Logarithmic", {0, 1, 2, 3, 4, 5, 6, 7},
                                                       LogFrequencyAxis{100, 1600, 500, 8}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ondavix::fakes
