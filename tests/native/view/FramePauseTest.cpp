// The render thread's pause between frames: a wait that a stop ends at once and for good. These
// cases run natively and, on the Windows event that replaces the standard wait there, under Wine.
// A wake that went missing shows as a hang here (a wait of an hour), never as a slow pass.
#include <chrono>
#include <cstdio>
#include <thread>

#include <gtest/gtest.h>

#include "view/FramePause.h"

namespace ondavix {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;

TEST(FramePause, WithoutAWakeTheWaitRunsOutAndSaysSo) {
    FramePause pause;
    for (const milliseconds length : {milliseconds(-5), milliseconds(0), milliseconds(1), milliseconds(10)}) {
        EXPECT_FALSE(pause.Wait(length)) << length.count() << " ms";
    }
}

// Never shorter than asked: a frame period is the frame plus at least its pause.
TEST(FramePause, AWaitLastsAtLeastItsLength) {
    FramePause pause;
    std::printf("[pause] high-resolution waits: %s\n", pause.HighResolution() ? "yes" : "no");
    for (const milliseconds length : {milliseconds(1), milliseconds(10), milliseconds(25)}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(pause.Wait(length));
        EXPECT_GE(std::chrono::steady_clock::now() - start, length) << length.count() << " ms";
    }
}

TEST(FramePause, AWakeBeforeTheWaitEndsItAndEveryLaterOne) {
    FramePause pause;
    pause.Wake();
    EXPECT_TRUE(pause.Wait(hours(1)));
    EXPECT_TRUE(pause.Wait(hours(1)));
    EXPECT_TRUE(pause.Wait(milliseconds(0)));
}

TEST(FramePause, AWakeFromAnotherThreadEndsTheWaitInProgress) {
    FramePause pause;
    std::thread waker([&pause] {
        std::this_thread::sleep_for(milliseconds(20));
        pause.Wake();
    });
    EXPECT_TRUE(pause.Wait(hours(1)));
    waker.join();
}

// The wait of a render thread that has nothing to draw: a nudge ends one wait, made before it or
// during it; a wake ends it and every later one; a limit runs out.
TEST(FramePause, ANudgeEndsOneWaitForIt) {
    FramePause pause;
    pause.Nudge();
    pause.Nudge(); // two before a wait count as one
    EXPECT_FALSE(pause.WaitForNudge(std::nullopt));
    EXPECT_FALSE(pause.WaitForNudge(milliseconds(5))) << "the limit runs out";

    std::thread nudger([&pause] {
        std::this_thread::sleep_for(milliseconds(20));
        pause.Nudge();
    });
    EXPECT_FALSE(pause.WaitForNudge(std::nullopt));
    nudger.join();

    std::thread waker([&pause] {
        std::this_thread::sleep_for(milliseconds(20));
        pause.Wake();
    });
    EXPECT_TRUE(pause.WaitForNudge(std::nullopt));
    waker.join();
    EXPECT_TRUE(pause.WaitForNudge(std::nullopt));
    EXPECT_TRUE(pause.Wait(hours(1)));
}

} // namespace
} // namespace ondavix
