/*
 * Feeds one stage a series of clock readings and checks the milliseconds it leaves in the frame
 * after the last of them. The clock is a lambda that reads nowMs by reference, so the loop moves
 * time on by setting nowMs before each run. One stage serves the whole series, because a
 * difference needs the reading of the run before.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "StageBench.h"
#include "view/frame/ElapsedTimeStage.h"

namespace ondavix::fakes {
namespace {

struct ElapsedCase {
    // Becomes the end of the test's name, so it must be unique in the suite and hold no spaces or
    // dashes.
    const char* name;
    std::vector<double> clockMs; // the clock at each frame
    double expectedMs;           // at the last frame
};

class ElapsedTimeStageTest : public ::testing::TestWithParam<ElapsedCase> {};

TEST_P(ElapsedTimeStageTest, GivesTheTimeSinceThePreviousLineUpToASecond) {
    const ElapsedCase& c = GetParam();
    StageBench bench;
    double nowMs = 0.0;
    // An hour after the clock's start, so that no frame stands at its zero.
    ElapsedTimeStage stage([&] {
        // The cast is needed because a duration in fractional milliseconds does not convert by
        // itself to the clock's own ticks.
        return std::chrono::steady_clock::time_point{} + std::chrono::hours(1) +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double, std::milli>(nowMs));
    });
    LineFrame frame = bench.Frame();
    for (const double ms : c.clockMs) {
        nowMs = ms;
        ASSERT_EQ(bench.Run(stage, frame), StageResult::Continue);
    }
    // The frame is reused as well, so each run must overwrite the value: 0, 10, 35 gives 25, where
    // a sum would give 35.
    EXPECT_NEAR(frame.elapsedMs, c.expectedMs, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Clocks, ElapsedTimeStageTest,
                         ::testing::Values(ElapsedCase{"FirstLine", {5000}, 0.0},
                                           ElapsedCase{"NextLine", {5000, 5016}, 16.0},
                                           ElapsedCase{"ThirdLine", {0, 10, 35}, 25.0},
                                           ElapsedCase{"AfterAPauseAtMostASecond", {0, 3000}, 1000.0},
                                           ElapsedCase{"ClockBackNoTime", {100, 50}, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ondavix::fakes
