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
    drawn.Publish(std::vector<float>{9, 9}, FrequencyMapping(48000, 1024, true, 20.0, 0.0)); // an earlier frame's
    bench.values = c.values;
    if (c.axis) {
        bench.inputs.options.scale = FrequencyScale::Logarithmic;
        bench.inputs.options.lowFrequency = c.axis->lowHz;
        bench.inputs.options.highFrequency = c.axis->highHz;
        bench.inputs.sampleRate = static_cast<int>(c.axis->binHz * 2 * c.axis->fftSize);
        bench.inputs.fftSize = c.axis->fftSize;
    }
    LineFrame frame = bench.Frame();

    EXPECT_EQ(bench.Run(PublishDrawnLineStage(drawn), frame), StageResult::Continue);
    drawn.Read([&](std::span<const float> values, const std::optional<LogFrequencyAxis>& axis) {
        EXPECT_EQ(std::vector<float>(values.begin(), values.end()), c.values);
        EXPECT_EQ(axis, c.axis);
        return 0;
    });
    // The frame's frequencies go with them: 500 Hz a value (8000 Hz over 8 values) under the axis
    // of 100 to 1600 Hz, 44100 / 2 / 8 Hz on the linear line.
    drawn.ReadMapped([&](std::span<const float>, std::span<const float>, std::span<const OctaveBand>,
                         const FrequencyMapping& mapping) {
        EXPECT_EQ(mapping.Axis(), c.axis);
        EXPECT_DOUBLE_EQ(mapping.BinHz(), c.axis ? 500.0 : 44100.0 / 2 / 8);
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
