#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "audio/MagnitudeSmoothing.h"
#include "audio/PeakHold.h"

namespace ondavix {
namespace {

// One bin through a sequence of frames; each row's expectation follows from exp(-t / tau).
struct SmoothingCase {
    const char* name;
    double attackMs, releaseMs;
    std::vector<float> inputs;     // the first frame starts the state
    std::vector<double> elapsedMs; // before each later frame
    float expected;                // the last output
};

class SmoothingTest : public ::testing::TestWithParam<SmoothingCase> {};

TEST_P(SmoothingTest, FollowsItsInputWithTheTimeConstantOfItsDirection) {
    const SmoothingCase& c = GetParam();
    MagnitudeSmoothing smoothing;
    std::vector<float> frame{c.inputs[0]};
    smoothing.Apply(frame, c.attackMs, c.releaseMs, 0.0);
    for (std::size_t k = 1; k < c.inputs.size(); ++k) {
        frame = {c.inputs[k]};
        smoothing.Apply(frame, c.attackMs, c.releaseMs, c.elapsedMs[k - 1]);
    }
    EXPECT_NEAR(frame[0], c.expected, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmoothingTest,
    ::testing::Values(
        // 1 - e^-1 of the way up after one attack time.
        SmoothingCase{"RiseOneAttackTime", 100, 200, {0, 1}, {100}, 0.6321206f},
        // e^-0.5 left after half a release time.
        SmoothingCase{"FallHalfAReleaseTime", 100, 200, {1, 0}, {100}, 0.6065307f},
        // Ten frames of 10 ms land where one of 100 ms does: the frame rate does not matter.
        SmoothingCase{"TenShortFramesAsOneLong", 100, 200, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
                      {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, 0.6321206f},
        SmoothingCase{"ZeroAttackFollowsAtOnce", 0, 200, {0, 1}, {10}, 1.0f},
        SmoothingCase{"ZeroReleaseFollowsAtOnce", 100, 0, {1, 0.25f}, {10}, 0.25f},
        SmoothingCase{"NoTimeNoStep", 100, 200, {0, 1}, {0}, 0.0f},
        // A NaN frame passes through and does not stick.
        SmoothingCase{"NaNFrameDoesNotStick", 100, 200, {0.5f, std::numeric_limits<float>::quiet_NaN(), 0.25f},
                      {10, 10}, 0.25f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SmoothingSize, ANewSizeStartsFromTheValues) {
    MagnitudeSmoothing smoothing;
    std::vector<float> small{1.0f, 1.0f};
    smoothing.Apply(small, 100, 100, 0);
    std::vector<float> larger{0.0f, 0.5f, 0.25f};
    smoothing.Apply(larger, 100, 100, 50);
    EXPECT_EQ(larger, (std::vector<float>{0.0f, 0.5f, 0.25f}));
}

// Peak hold on one bin: held for holdMs, then falling fallDb per second, never below the value.
struct PeakCase {
    const char* name;
    double holdMs, fallDbPerSecond;
    std::vector<float> inputs;
    std::vector<double> elapsedMs;
    float expected;
};

class PeakHoldTest : public ::testing::TestWithParam<PeakCase> {};

TEST_P(PeakHoldTest, HoldsThenFalls) {
    const PeakCase& c = GetParam();
    PeakHold peaks;
    peaks.Update(std::vector<float>{c.inputs[0]}, c.holdMs, c.fallDbPerSecond, 0);
    for (std::size_t k = 1; k < c.inputs.size(); ++k) {
        peaks.Update(std::vector<float>{c.inputs[k]}, c.holdMs, c.fallDbPerSecond, c.elapsedMs[k - 1]);
    }
    ASSERT_EQ(peaks.Peaks().size(), 1u);
    if (std::isinf(c.expected)) {
        EXPECT_EQ(peaks.Peaks()[0], c.expected);
    } else {
        EXPECT_NEAR(peaks.Peaks()[0], c.expected, 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PeakHoldTest,
    ::testing::Values(
        PeakCase{"HeldWithinTheHoldTime", 1000, 20, {1, 0.1f, 0.1f}, {500, 500}, 1.0f},
        // 1100 ms after the peak: 100 ms of falling at 20 dB/s, 2 dB, a factor of 10^-0.1.
        PeakCase{"FallsForTheTimeBeyondTheHold", 1000, 20, {1, 0.1f, 0.1f}, {500, 600}, 0.7943282f},
        PeakCase{"NeverBelowTheValue", 0, 1000, {1, 0.9f}, {1000}, 0.9f},
        PeakCase{"ANewMaximumIsTakenAtOnce", 1000, 20, {0.5f, 0.75f}, {10}, 0.75f},
        // A new maximum starts the hold again: 900 ms after it, nothing has fallen.
        PeakCase{"ANewMaximumHoldsAgain", 1000, 20, {0.5f, 0.1f, 0.75f, 0.1f}, {900, 10, 900}, 0.75f},
        PeakCase{"NaNLeavesThePeak", 1000, 20, {0.5f, std::numeric_limits<float>::quiet_NaN()}, {10}, 0.5f},
        // An infinite value is held like any maximum, but no factor brings infinity down: once its
        // hold is over, the peak comes down to the value.
        PeakCase{"InfinityIsHeld", 1000, 20, {0.5f, std::numeric_limits<float>::infinity(), 0.25f}, {10, 500},
                 std::numeric_limits<float>::infinity()},
        PeakCase{"InfinityDoesNotStick", 1000, 20, {0.5f, std::numeric_limits<float>::infinity(), 0.25f, 0.25f},
                 {10, 900, 200}, 0.25f},
        PeakCase{"InfinityFirstDoesNotStick", 0, 20, {std::numeric_limits<float>::infinity(), 0.25f}, {10}, 0.25f}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ondavix
