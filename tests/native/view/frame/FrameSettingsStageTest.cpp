/*
 * Checks that the stage copies the view's settings into the frame at the moment it runs. The order
 * carries the test: the frame is taken from the bench first, the inputs are changed next, and only
 * then does the stage run, so settings picked up when the frame was made would not match in the
 * changed case.
 */
#include <gtest/gtest.h>

#include "StageBench.h"
#include "view/frame/FrameSettingsStage.h"

namespace ondavix::fakes {
namespace {

struct SettingsCase {
    const char* name;
    double amplitude;
    std::uint8_t spectrumColor;
    bool suppressErrors;
    FrequencyScale scale;
    int historyLines;
};

class FrameSettingsStageTest : public ::testing::TestWithParam<SettingsCase> {};

// The frame starts with other settings; the stage takes the view's as they are when it runs.
TEST_P(FrameSettingsStageTest, TakesTheViewsSettingsAsTheyAreNow) {
    const SettingsCase& c = GetParam();
    StageBench bench;
    LineFrame frame = bench.Frame();
    bench.inputs.amplitude = c.amplitude;
    bench.inputs.spectrumColor = c.spectrumColor;
    bench.inputs.suppressErrors = c.suppressErrors;
    bench.inputs.options.scale = c.scale;
    bench.inputs.options.historyLines = c.historyLines;

    // A temporary stage will do, since nothing has to last from one run to the next.
    EXPECT_EQ(bench.Run(FrameSettingsStage(), frame), StageResult::Continue);
    EXPECT_EQ(frame.settings.amplitude, c.amplitude);
    EXPECT_EQ(frame.settings.spectrumColor, c.spectrumColor);
    EXPECT_EQ(frame.settings.suppressErrors, c.suppressErrors);
    EXPECT_EQ(frame.settings.options.scale, c.scale);
    EXPECT_EQ(frame.settings.options.historyLines, c.historyLines);
}

// The two rows differ in every setting, so a field the stage forgot to copy cannot match in both.
INSTANTIATE_TEST_SUITE_P(Settings, FrameSettingsStageTest,
                         ::testing::Values(SettingsCase{"Defaults", 1.0, 0, false, FrequencyScale::Linear, 0},
                                           SettingsCase{"Changed", 4.0, 1, true, FrequencyScale::Logarithmic, 32}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ondavix::fakes
