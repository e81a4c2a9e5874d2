#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "StageBench.h"
#include "view/frame/PeakHoldStage.h"

namespace ondavix::fakes {
namespace {

// One bin through frames; peaks held 1000 ms, then falling 20 dB a second (a factor of
// 10^(-dB / 20) on the magnitude).
struct PeakFrame {
    float value;
    double elapsedMs;
    bool peakHold = true;
};

struct PeakCase {
    const char* name;
    std::vector<PeakFrame> frames;
    float expected; // the last frame's peak; NaN: no peaks handed on
};

class PeakHoldStageTest : public ::testing::TestWithParam<PeakCase> {};

TEST_P(PeakHoldStageTest, HandsOnTheHeldPeaksWhileTheOptionsAskForThem) {
    const PeakCase& c = GetParam();
    StageBench bench;
    bench.inputs.options.peakHoldMs = 1000.0;
    bench.inputs.options.peakFallDbPerSecond = 20.0;
    PeakHoldStage stage;
    std::vector<float> peaks; // the last frame's
    for (const PeakFrame& f : c.frames) {
        bench.values.assign(8, f.value);
        bench.inputs.options.peakHold = f.peakHold;
        LineFrame frame = bench.Frame();
        frame.elapsedMs = f.elapsedMs;
        ASSERT_EQ(bench.Run(stage, frame), StageResult::Continue);
        peaks.assign(frame.peaks.begin(), frame.peaks.end());
    }
    if (std::isnan(c.expected)) {
        EXPECT_TRUE(peaks.empty());
        return;
    }
    ASSERT_EQ(peaks.size(), 8u);
    for (const float peak : peaks) EXPECT_NEAR(peak, c.expected, 1e-6);
}

constexpr float kNoPeaks = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Frames, PeakHoldStageTest,
    ::testing::Values(
        PeakCase{"FirstFrameIsThePeak", {{0.5f, 0}}, 0.5f},
        PeakCase{"HigherValueTakenAtOnce", {{0.5f, 0}, {0.8f, 10}}, 0.8f},
        PeakCase{"HeldWithinTheHoldTime", {{1.0f, 0}, {0.1f, 500}, {0.1f, 490}}, 1.0f},
        // 500 ms past the hold time: 10 dB down, 10^-0.5.
        PeakCase{"FallsAfterTheHoldTime", {{1.0f, 0}, {0.1f, 1000}, {0.1f, 500}}, 0.31622777f},
        // 1000 ms past: 20 dB down would be 0.1, below the value 0.5.
        PeakCase{"NeverBelowTheValue", {{1.0f, 0}, {0.5f, 1000}, {0.5f, 1000}}, 0.5f},
        PeakCase{"OffHandsOnNone", {{1.0f, 0, false}}, kNoPeaks},
        PeakCase{"OffThenOnStartsAfresh", {{1.0f, 0}, {0.2f, 10, false}, {0.2f, 10}}, 0.2f}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ondavix::fakes
