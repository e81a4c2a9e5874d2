// The pause after each frame: 10 ms without a limit, nothing with vertical sync alone (Present
// waits for the display), and with a limit of N frames per second frames that start 1/N s apart
// whatever each one took, restarting the count after a frame that started more than a period late.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "view/FramePacing.h"

namespace ondavix {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacing::Clock;
using std::chrono::microseconds;

struct Frame {
    microseconds start; // since the first frame's start
    microseconds length;
    microseconds expectedPause;
};

struct PacingCase {
    const char* name;
    PacingOptions options;
    std::vector<Frame> frames;
};

void PrintTo(const PacingCase& c, std::ostream* os) { *os << c.name; }

class FramePacingTest : public ::testing::TestWithParam<PacingCase> {};

TEST_P(FramePacingTest, EachFrameIsFollowedByThePauseItsPacingAsks) {
    FramePacing pacing;
    const Clock::time_point origin{};
    for (const Frame& f : GetParam().frames) {
        SCOPED_TRACE(f.start.count());
        EXPECT_EQ(pacing.PauseAfter(GetParam().options, origin + f.start, origin + f.start + f.length), f.expectedPause);
    }
}

// 60 frames per second: a period of 16 666.67 us; frames due at 0, 16 667, 33 334, 50 000, ...
// (the due time accumulates in the clock's own units, the pause is rounded up to a microsecond).
INSTANTIATE_TEST_SUITE_P(
    Paces, FramePacingTest,
    ::testing::Values(
        PacingCase{"NoLimitPausesTenMilliseconds", {0, false},
                   {{0us, 3000us, 10000us}, {13000us, 9000us, 10000us}}},
        PacingCase{"VSyncAloneAddsNoPause", {0, true}, {{0us, 3000us, 0us}, {3000us, 20000us, 0us}}},
        PacingCase{"SixtyPerSecondAbsorbsTheFrameTime", {60, false},
                   {{0us, 4000us, 12667us},
                    {16667us, 10000us, 6667us},
                    {33334us, 1000us, 15666us}}},
        PacingCase{"AFrameLongerThanItsPeriodIsNotPaused", {60, true}, {{0us, 20000us, 0us}}},
        PacingCase{"AFrameStartedLateStartsTheCountAfresh", {100, false},
                   {{0us, 1000us, 9000us}, {500000us, 2000us, 8000us}, {510000us, 1000us, 9000us}}},
        PacingCase{"AThousandPerSecond", {1000, false}, {{0us, 250us, 750us}, {1000us, 1000us, 0us}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ondavix
