/*
 * Runs the stage on one combination of scale, band, sample rate and FFT size, and compares the
 * axis it chose with the expected one. The result is checked in two places, the frame's own
 * mapping and the drawing state that outlasts the frame, and the two must agree. No axis stands
 * for the linear line.
 */
#include <gtest/gtest.h>

#include "StageBench.h"
#include "view/frame/FrequencyAxisStage.h"

namespace ondavix::fakes {
namespace {

struct AxisCase {
    const char* name;
    FrequencyScale scale;
    // A highHz of 0 sets no upper limit of its own: at 44100 Hz the axis then ends at 22050.
    double lowHz, highHz;
    int sampleRate;
    std::uint32_t fftSize;
    // Low end, high end, Hz per value and number of values: 8000 Hz over 8 values gives 4000 / 8 =
    // 500 Hz a value.
    std::optional<LogFrequencyAxis> expected;
};

class FrequencyAxisStageTest : public ::testing::TestWithParam<AxisCase> {};

TEST_P(FrequencyAxisStageTest, PutsTheLineOnTheAxisItCanBeDrawnOn) {
    const AxisCase& c = GetParam();
    StageBench bench;
    bench.inputs.options.scale = c.scale;
    bench.inputs.options.lowFrequency = c.lowHz;
    bench.inputs.options.highFrequency = c.highHz;
    bench.inputs.sampleRate = c.sampleRate;
    bench.inputs.fftSize = c.fftSize;
    // Where no axis is expected, this one must be cleared, not merely left alone.
    bench.drawing.lineAxis = LogFrequencyAxis{1, 2, 3, 4}; // an earlier frame's
    LineFrame frame = bench.Frame();

    EXPECT_EQ(bench.Run(FrequencyAxisStage(), frame), StageResult::Continue);
    EXPECT_EQ(frame.shape.mapping.Axis(), c.expected);
    EXPECT_EQ(bench.drawing.lineAxis, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Axes, FrequencyAxisStageTest,
    ::testing::Values(
        AxisCase{"Linear", FrequencyScale::Linear, 20, 0, 44100, 2048, std::nullopt},
        // Half of 44100 Hz over 2048 values: 10.7666015625 Hz a value.
        AxisCase{"UpToHalfTheRate", FrequencyScale::Logarithmic, 20, 0, 44100, 2048,
                 LogFrequencyAxis{20, 22050, 10.7666015625, 2048}},
        AxisCase{"GivenBand", FrequencyScale::Logarithmic, 100, 1600, 8000, 8, LogFrequencyAxis{100, 1600, 500, 8}},
        AxisCase{"LowAboveHalfTheRate", FrequencyScale::Logarithmic, 30000, 0, 44100, 2048, std::nullopt},
        AxisCase{"NoSampleRate", FrequencyScale::Logarithmic, 20, 0, 0, 2048, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ondavix::fakes
