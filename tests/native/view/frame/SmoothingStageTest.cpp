#include <gtest/gtest.h>

#include "StageBench.h"
#include "view/frame/SmoothingStage.h"

namespace ondavix::fakes {
namespace {

// One bin through frames 10 ms apart; the smoothed value moves 1 - exp(-10 / tau) of the way to
// its input, tau the attack time while rising and the release time while falling.
struct SmoothingFrame {
    float input;
    bool smoothing; // attack 10 ms, release 300 ms; else both 0
};

struct SmoothingCase {
    const char* name;
    std::vector<SmoothingFrame> frames;
    float expected; // the last frame's value
};

class SmoothingStageTest : public ::testing::TestWithParam<SmoothingCase> {};

TEST_P(SmoothingStageTest, SmoothsTheValuesWhileTheOptionsAskForIt) {
    const SmoothingCase& c = GetParam();
    StageBench bench;
    SmoothingStage stage;
    for (const SmoothingFrame& f : c.frames) {
        bench.values.assign(8, f.input);
        bench.inputs.options.attackMs = f.smoothing ? 10.0 : 0.0;
        bench.inputs.options.releaseMs = f.smoothing ? 300.0 : 0.0;
        LineFrame frame = bench.Frame();
        frame.elapsedMs = 10.0;
        ASSERT_EQ(bench.Run(stage, frame), StageResult::Continue);
    }
    for (const float value : bench.values) EXPECT_NEAR(value, c.expected, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, SmoothingStageTest,
    ::testing::Values(
        SmoothingCase{"OffFollowsAtOnce", {{0.0f, false}, {1.0f, false}}, 1.0f},
        SmoothingCase{"FirstFrameStartsFromItsValues", {{0.25f, true}}, 0.25f},
        // 1 - e^-1
        SmoothingCase{"RiseOneAttackTime", {{0.0f, true}, {1.0f, true}}, 0.6321206f},
        // e^(-1/30)
        SmoothingCase{"FallAThirtiethOfTheReleaseTime", {{1.0f, true}, {0.0f, true}}, 0.9672161f},
        // Off drops the state: on again starts from the values, not from the 1 before.
        SmoothingCase{"OffThenOnStartsAfresh", {{1.0f, true}, {0.0f, false}, {0.25f, true}}, 0.25f}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ondavix::fakes
