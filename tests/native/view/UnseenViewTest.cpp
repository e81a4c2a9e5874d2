// A view nobody can see asks its source for nothing and draws nothing: its panel hidden, on a
// minimised window or of no size (the windows say so), or its swap chain covered (Present says so).
// It draws the newest line again as soon as it can be seen.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "fakes/ViewHarness.h"

namespace ondavix::fakes {
namespace {

using namespace std::chrono_literals;

constexpr std::int32_t kOccluded = 0x087A0001; // DXGI_STATUS_OCCLUDED, a success

class UnseenViewTest : public ViewTest {
protected:
    // A view whose host drives the frames, counting what its source is asked for.
    TTavorin& MakeCountingView() {
        TTavorin& v = MakeInitialisedView();
        v.SetOnNeedFFTData([this](TTavorin&, float* data, std::int32_t count) {
            ++fetches;
            for (std::int32_t i = 0; i < count; ++i) data[i] = 0.5f;
            return 1;
        });
        factory.log.ForgetCalls();
        return v;
    }

    template <typename Condition>
    static bool WaitUntil(Condition condition) {
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    std::atomic<int> fetches{0};
};

TEST_F(UnseenViewTest, AFrameOfAViewThatCannotBeSeenFetchesAndDrawsNothing) {
    TTavorin& v = MakeCountingView();
    windows->canBeSeen = false;

    EXPECT_EQ(v.Render(), FrameOutcome::Unseen);
    EXPECT_EQ(v.Render(), FrameOutcome::Unseen);

    EXPECT_EQ(fetches.load(), 0);
    const RenderRecord record = Record();
    EXPECT_TRUE(record.ops.empty()) << "the device was used for a frame nobody sees: " << record.ops.front();

    windows->canBeSeen = true;
    EXPECT_EQ(v.Render(), FrameOutcome::Drawn);
    EXPECT_EQ(fetches.load(), 1);
    EXPECT_EQ(Record().presents, 1);
}

TEST_F(UnseenViewTest, AnInitialisationOutOfSightLeavesTheSourceAlone) {
    TTavorin& v = MakeView();
    v.SetAutomaticRendering(false);
    v.SetOnNeedFFTData([this](TTavorin&, float*, std::int32_t) {
        ++fetches;
        return 1;
    });
    windows->canBeSeen = false;
    ASSERT_TRUE(v.D3DInit());
    EXPECT_EQ(fetches.load(), 0);

    windows->canBeSeen = true;
    EXPECT_EQ(v.Render(), FrameOutcome::Drawn);
    EXPECT_EQ(fetches.load(), 1) << "the first frame in sight fetches the line";
    EXPECT_EQ(Record().presents, 1);
}

// Present's occluded answer: later frames only test the swap chain, drawing and fetching nothing,
// until it says the window is uncovered; that frame draws a fresh line.
TEST_F(UnseenViewTest, ACoveredSwapChainIsTestedUntilItCanBeSeenAgain) {
    TTavorin& v = MakeCountingView();
    factory.log.presentResult = kOccluded;
    EXPECT_EQ(v.Render(), FrameOutcome::Occluded);
    EXPECT_EQ(fetches.load(), 1);

    factory.log.presentResult = 0;
    factory.log.testPresentResult = kOccluded;
    EXPECT_EQ(v.Render(), FrameOutcome::Occluded);
    EXPECT_EQ(v.Render(), FrameOutcome::Occluded);
    RenderRecord record = Record();
    EXPECT_EQ(fetches.load(), 1);
    EXPECT_EQ(record.presents, 1);
    EXPECT_EQ(record.presentTests, 2);
    EXPECT_EQ(record.clears.size(), 1u);

    factory.log.testPresentResult = 0;
    EXPECT_EQ(v.Render(), FrameOutcome::Drawn);
    record = Record();
    EXPECT_EQ(fetches.load(), 2);
    EXPECT_EQ(record.presents, 2);
    EXPECT_EQ(record.presentTests, 3);

    EXPECT_EQ(v.Render(), FrameOutcome::Drawn);
    EXPECT_EQ(Record().presentTests, 3) << "a swap chain that showed its picture is not tested again";
}

// The render thread stops asking while the view is out of sight and starts again when a window
// message says the view may be seen again. A thread that never looked again would leave the
// source unasked here.
TEST_F(UnseenViewTest, TheRenderThreadWaitsOutOfSightAndDrawsAgainWhenTold) {
    TTavorin& v = MakeView();
    v.SetOnNeedFFTData([this](TTavorin&, float*, std::int32_t) {
        ++fetches;
        return 1;
    });
    StopRenderingAtExit stop(view);
    ASSERT_TRUE(v.D3DInit());
    ASSERT_TRUE(v.IsRendering());
    ASSERT_TRUE(WaitUntil([this] { return fetches.load() > 2; }));

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        windows->canBeSeen = false;
        windows->ReportVisibilityMessage();
        // The frame in progress, if any, may still fetch once; after that, nothing.
        const int hidden = fetches.load();
        std::this_thread::sleep_for(200ms);
        windows->ReportVisibilityMessage(); // a message that changed nothing: still out of sight
        std::this_thread::sleep_for(100ms);
        const int settled = fetches.load();
        EXPECT_LE(settled, hidden + 1) << "the source was asked while the view could not be seen";

        windows->canBeSeen = true;
        windows->ReportVisibilityMessage();
        EXPECT_TRUE(WaitUntil([this, settled] { return fetches.load() > settled; }));
    }

    // A thread waiting out of sight stops when asked (a wait that ignored the stop would hang here).
    windows->canBeSeen = false;
    windows->ReportVisibilityMessage();
    std::this_thread::sleep_for(50ms);
    v.StopRendering();
    EXPECT_FALSE(v.IsRendering());
}

} // namespace
} // namespace ondavix::fakes
