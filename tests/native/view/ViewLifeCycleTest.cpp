#include <gtest/gtest.h>

#if defined(__linux__)
#include <pthread.h>
#endif

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fakes/ViewHarness.h"
#include "scene/MatrixMath.h"

namespace ondavix::fakes {
namespace {

constexpr const char* kInitError = "Error: Creating D3D Device!\r\rTTavorin.InitD3D()";

// Counts frames and the threads that draw them.
class FrameWatch {
public:
    void Attach(TTavorin& view) {
        view.SetBeforeD3DRender([this](TTavorin&) {
            std::lock_guard lock(mutex_);
            threads_.insert(std::this_thread::get_id());
            ++frames_;
        });
    }
    int Frames() const {
        std::lock_guard lock(mutex_);
        return frames_;
    }
    std::size_t Threads() const {
        std::lock_guard lock(mutex_);
        return threads_.size();
    }
    bool WaitForFrames(int more) {
        const int target = Frames() + more;
        return WaitUntil([&] { return Frames() >= target; });
    }

private:
    mutable std::mutex mutex_;
    std::set<std::thread::id> threads_;
    int frames_ = 0;
};

using ViewLifeCycleTest = ViewTest;

class StartRenderingTest : public ViewTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StartRenderingTest, CreatesOneRendererAndOneThreadHoweverOftenCalled) {
    TTavorin& v = MakeView();
    v.SetAutomaticRendering(GetParam());
    FrameWatch watch;
    StopRenderingAtExit stop(view);
    watch.Attach(v);

    v.StartRendering();
    ASSERT_TRUE(v.IsRendering());
    ASSERT_NE(v.Renderer(), nullptr);
    EXPECT_FALSE(windows->PlaceholderVisible());
    ASSERT_TRUE(watch.WaitForFrames(3));

    v.StartRendering();
    ASSERT_TRUE(watch.WaitForFrames(5));
    EXPECT_EQ(watch.Threads(), 1u);
    const RenderRecord record = Record();
    ASSERT_EQ(record.creations.size(), 1u);
    EXPECT_EQ(record.renderersAlive, 1);
    // The renderer is made for the inner panel as laid out for a 400 x 300 view.
    EXPECT_EQ(record.creations[0].window, windows->InnerHandle());
    EXPECT_EQ(record.creations[0].width, 343);
    EXPECT_EQ(record.creations[0].height, 280);
    EXPECT_EQ(record.creations[0].aaLevel, 4u);
}

INSTANTIATE_TEST_SUITE_P(AutomaticRendering, StartRenderingTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

#if defined(__linux__)
// Profilers and debuggers tell the view's frames from the host's own work by this name.
TEST_F(ViewLifeCycleTest, FramesRunOnAThreadNamedAfterTheView) {
    TTavorin& v = MakeView();
    StopRenderingAtExit stop(view);
    std::mutex mutex;
    std::string name;
    v.SetBeforeD3DRender([&](TTavorin&) {
        char buffer[16] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        std::lock_guard lock(mutex);
        name = buffer;
    });
    v.StartRendering();
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard lock(mutex);
        return !name.empty();
    }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(name, "Ondavix render");
}
#endif

TEST_F(ViewLifeCycleTest, D3DInitRendersByItselfOnlyWithAutomaticRendering) {
    TTavorin& v = MakeView();
    v.SetAutomaticRendering(false);
    ASSERT_TRUE(v.D3DInit());
    EXPECT_NE(v.Renderer(), nullptr);
    EXPECT_FALSE(v.IsRendering());

    v.D3DFree();
    v.SetAutomaticRendering(true);
    ASSERT_TRUE(v.D3DInit());
    EXPECT_TRUE(v.IsRendering());
}

TEST_F(ViewLifeCycleTest, D3DFreeIsHarmlessOnAnInertViewAndWhenRepeated) {
    TTavorin& v = MakeView();
    v.D3DFree();
    v.D3DFree();
    EXPECT_EQ(v.Renderer(), nullptr);
    EXPECT_FALSE(v.IsRendering());
    EXPECT_TRUE(windows->PlaceholderVisible());
    EXPECT_TRUE(Record().creations.empty());
}

TEST_F(ViewLifeCycleTest, D3DFreeStopsRenderingAndReleasesRendererAndBothBuffers) {
    TTavorin& v = MakeView();
    v.StartRendering();
    ASSERT_TRUE(v.IsRendering());

    v.D3DFree();
    v.D3DFree();
    EXPECT_FALSE(v.IsRendering());
    EXPECT_EQ(v.Renderer(), nullptr);
    const RenderRecord record = Record();
    EXPECT_EQ(record.renderersAlive, 0);
    EXPECT_EQ(record.staticBuffersReleased, 1);
    EXPECT_EQ(record.dynamicBuffersReleased, 1);
    // Released, not inert: the placeholder does not come back.
    EXPECT_FALSE(windows->PlaceholderVisible());
}

TEST_F(ViewLifeCycleTest, WindowsDestroyedByTheHostStopDrawingAndReleaseTheRenderer) {
    TTavorin& v = MakeView();
    FrameWatch watch;
    watch.Attach(v);
    v.StartRendering();
    ASSERT_TRUE(watch.WaitForFrames(2));

    windows->DestroyFromOutside();
    EXPECT_FALSE(v.IsRendering());
    EXPECT_EQ(v.Renderer(), nullptr);
    EXPECT_EQ(Record().renderersAlive, 0);
    const int frames = watch.Frames();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(watch.Frames(), frames) << "no frame may be drawn into windows that are gone";
}

TEST_F(ViewLifeCycleTest, ResizingARenderingViewRebuildsForTheNewSizeAndGoesOnRendering) {
    TTavorin& v = MakeView();
    FrameWatch watch;
    StopRenderingAtExit stop(view);
    watch.Attach(v);
    v.StartRendering();

    windows->SetViewBounds({0, 0, 800, 600});

    EXPECT_TRUE(v.IsRendering());
    ASSERT_NE(v.Renderer(), nullptr);
    const RenderRecord record = Record();
    ASSERT_EQ(record.creations.size(), 2u);
    EXPECT_EQ(record.creations[1].width, 743);
    EXPECT_EQ(record.creations[1].height, 580);
    EXPECT_EQ(record.creations[1].renderersAliveBefore, 0);
    EXPECT_EQ(record.renderersAlive, 1);
    EXPECT_TRUE(watch.WaitForFrames(2));
    EXPECT_EQ(Record().foreignBufferUses, 0);
}

TEST_F(ViewLifeCycleTest, ResizingAnInitialisedViewLeavesItReleased) {
    TTavorin& v = MakeInitialisedView();

    windows->SetViewBounds({0, 0, 800, 600});

    EXPECT_FALSE(v.IsRendering());
    EXPECT_EQ(v.Renderer(), nullptr);
    EXPECT_EQ(Record().renderersAlive, 0);
    EXPECT_EQ(Record().creations.size(), 1u);
    // Laid out for the new size all the same.
    EXPECT_EQ(windows->InnerBounds(), (Bounds{56, 1, 743, 580}));
}

TEST_F(ViewLifeCycleTest, AResizeWhoseRebuildFailsReportsItToWhoeverResizedAndLeavesTheViewReleased) {
    TTavorin& v = MakeView();
    v.StartRendering();
    factory.log.failCreateRenderer = true;

    try {
        windows->SetViewBounds({0, 0, 500, 400});
        FAIL() << "the failure was lost";
    } catch (const OndavixError& e) {
        EXPECT_STREQ(e.what(), kInitError);
    }
    EXPECT_FALSE(v.IsRendering());
    EXPECT_EQ(v.Renderer(), nullptr);
    EXPECT_EQ(Record().renderersAlive, 0);

    // The next resize that succeeds does not bring rendering back by itself ...
    factory.log.failCreateRenderer = false;
    windows->SetViewBounds({0, 0, 600, 400});
    EXPECT_FALSE(v.IsRendering());
    // ... a re-initialisation does.
    v.D3DReInitialize();
    EXPECT_TRUE(v.IsRendering());
}

TEST_F(ViewLifeCycleTest, SettingTheSameSizeAgainRebuildsNothing) {
    TTavorin& v = MakeView();
    v.StartRendering();
    windows->SetViewBounds({10, 20, 400, 300});
    EXPECT_EQ(Record().creations.size(), 1u);
    EXPECT_TRUE(v.IsRendering());
}

TEST_F(ViewLifeCycleTest, D3DInitOnAViewThatHasARendererReplacesRendererAndBuffersWhole) {
    TTavorin& v = MakeInitialisedView();
    ASSERT_TRUE(v.D3DInit());

    const RenderRecord record = Record();
    ASSERT_EQ(record.creations.size(), 2u);
    EXPECT_EQ(record.creations[1].renderersAliveBefore, 0) << "two renderers for one window";
    EXPECT_EQ(record.renderersAlive, 1);
    v.Render();
    EXPECT_EQ(Record().foreignBufferUses, 0) << "a buffer of the old device went to the new one";
}

// The inner panel leaves its painting to the renderer exactly while there is one.
TEST_F(ViewLifeCycleTest, TheInnerPanelIsMarkedPresentingWhileARendererExists) {
    TTavorin& v = MakeView();
    v.SetAutomaticRendering(false);
    EXPECT_FALSE(windows->innerPresenting);

    ASSERT_TRUE(v.D3DInit());
    EXPECT_TRUE(windows->innerPresenting);
    v.D3DFree();
    EXPECT_FALSE(windows->innerPresenting);

    ASSERT_TRUE(v.D3DInit());
    factory.log.failCreateRenderer = true;
    EXPECT_THROW(v.D3DInit(), OndavixError);
    EXPECT_FALSE(windows->innerPresenting) << "no renderer left to present";
}

TEST_F(ViewLifeCycleTest, DoNotInitializeColoursThePanelsAndCreatesNoRenderer) {
    TTavorin& v = MakeView();
    v.DoNotInitialize = true;
    v.SetBackgroundColorText(0x00123456);

    EXPECT_FALSE(v.D3DInit());

    EXPECT_EQ(v.PanelColor(), 0x00123456u);
    EXPECT_EQ(v.Panel3DColor(), 0x00123456u);
    EXPECT_EQ(v.Renderer(), nullptr);
    EXPECT_FALSE(v.IsRendering());
    EXPECT_TRUE(windows->PlaceholderVisible());
    EXPECT_TRUE(Record().creations.empty());
}

// The component raises its own fixed text for any failure of its initialisation; beneath it stays
// the platform's code of what failed, where a platform call failed at all.
TEST_F(ViewLifeCycleTest, TheInitFailureKeepsThePlatformCodeOfWhatFailed) {
    struct Case {
        const char* name;
        bool renderer, gridBuffer;
        std::optional<std::int32_t> code;
    };
    for (const Case& c : {Case{"renderer", true, false, kFailedCreationCode}, Case{"grid buffer", false, true, {}}}) {
        SCOPED_TRACE(c.name);
        TTavorin& v = MakeView();
        factory.log.failCreateRenderer = c.renderer;
        factory.log.failStaticBuffer = c.gridBuffer;
        try {
            v.D3DInit();
            ADD_FAILURE() << "D3DInit did not fail";
        } catch (const OndavixError& e) {
            EXPECT_STREQ(e.what(), kInitError);
            EXPECT_EQ(e.ResultCode(), c.code);
        }
    }
}

// What fails inside D3DInit, and what is left of the renderer afterwards.
struct InitFailureCase {
    const char* name;
    bool renderer, gridBuffer, lineBuffer;
    bool rendererRemains;
};

class D3DInitFailureTest : public ViewTest, public ::testing::WithParamInterface<InitFailureCase> {
protected:
    void Arrange() {
        const InitFailureCase& c = GetParam();
        factory.log.failCreateRenderer = c.renderer;
        factory.log.failStaticBuffer = c.gridBuffer;
        factory.log.failDynamicBuffer = c.lineBuffer;
    }
};

TEST_P(D3DInitFailureTest, RaisesTheFixedTextAndFreesTheRenderLock) {
    TTavorin& v = MakeView();
    Arrange();

    try {
        v.D3DInit();
        FAIL() << "D3DInit did not fail";
    } catch (const OndavixError& e) {
        EXPECT_STREQ(e.what(), kInitError);
    }
    EXPECT_FALSE(v.IsRendering());
    EXPECT_EQ(v.Renderer() != nullptr, GetParam().rendererRemains);
    EXPECT_TRUE(windows->PlaceholderVisible());

    // Another thread can take the render lock: the FFT size change needs it.
    TTavorin* viewPtr = &v;
    const bool finished = FinishesWithin([viewPtr] { viewPtr->SetBASSFFTFlag(0x80000005u); });
    if (!finished) AbandonView();
    ASSERT_TRUE(finished) << "render lock still held after the failure";
    EXPECT_EQ(v.FftSize(), 4096u);
}

TEST_P(D3DInitFailureTest, WithSuppressErrorsReturnsFalseSilently) {
    TTavorin& v = MakeView();
    v.SetSuppressErrors(true);
    Arrange();

    bool result = true;
    EXPECT_NO_THROW(result = v.D3DInit());
    // A mesh that could not be built is no failure of D3DInit when errors are suppressed; only a
    // missing renderer is.
    EXPECT_EQ(result, GetParam().rendererRemains);
    EXPECT_EQ(v.Renderer() != nullptr, GetParam().rendererRemains);
}

TEST_P(D3DInitFailureTest, StartRenderingPassesTheErrorOnAndStartsNoThread) {
    TTavorin& v = MakeView();
    Arrange();
    try {
        v.StartRendering();
        FAIL() << "StartRendering did not fail";
    } catch (const OndavixError& e) {
        EXPECT_STREQ(e.what(), kInitError);
    }
    EXPECT_FALSE(v.IsRendering());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, D3DInitFailureTest,
    ::testing::Values(InitFailureCase{"Renderer", true, false, false, false},
                      InitFailureCase{"GridBuffer", false, true, false, true},
                      InitFailureCase{"LineBuffer", false, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewLifeCycleTest, WithSuppressErrorsAViewWithoutRendererStillStartsItsThreadButDrawsNothing) {
    TTavorin& v = MakeView();
    v.SetSuppressErrors(true);
    factory.log.failCreateRenderer = true;
    FrameWatch watch;
    StopRenderingAtExit stop(view);
    watch.Attach(v);

    EXPECT_NO_THROW(v.StartRendering());
    EXPECT_TRUE(v.IsRendering());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(watch.Frames(), 0);
    EXPECT_TRUE(Record().ops.empty());
}

TEST_F(ViewLifeCycleTest, StopRenderingWaitsForTheFrameInProgress) {
    TTavorin& v = MakeView();
    std::atomic<bool> slowFrameStarted{false};
    std::atomic<int> framesEnded{0};
    StopRenderingAtExit stop(view);
    v.SetBeforeD3DRender([&](TTavorin&) {
        if (!slowFrameStarted.exchange(true)) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
    v.SetAfterD3DRender([&](TTavorin&) { ++framesEnded; });
    v.StartRendering();
    ASSERT_TRUE(WaitUntil([&] { return slowFrameStarted.load(); }));

    v.StopRendering();

    EXPECT_GE(framesEnded.load(), 1);
    EXPECT_FALSE(v.IsRendering());
    EXPECT_NE(v.Renderer(), nullptr);
    const int ended = framesEnded.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(framesEnded.load(), ended);
}

// A frame handler that sends a message to one of the host's windows waits until the window thread
// takes it. The window thread stopping the render thread must take it meanwhile, or each waits for
// the other.
TEST_F(ViewLifeCycleTest, StoppingDeliversWhatTheFrameInProgressSendsToTheWindowThread) {
    TTavorin& v = MakeView();
    // Shared with the frame handler: a frame left stuck must not outlive what it reads.
    struct Exchange {
        std::atomic<bool> armed{false}, sent{false}, delivered{false};
    };
    const auto exchange = std::make_shared<Exchange>();
    v.SetAfterD3DRender([exchange](TTavorin&) {
        if (!exchange->armed.load() || exchange->sent.exchange(true)) return;
        while (!exchange->delivered.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1)); // SendMessage
    });
    windows->deliverSentMessages = [exchange] {
        if (exchange->sent.load()) exchange->delivered = true;
    };
    v.StartRendering();
    exchange->armed = true;
    ASSERT_TRUE(WaitUntil([&] { return exchange->sent.load(); }));

    TTavorin* viewPtr = &v;
    const bool finished = FinishesWithin([viewPtr] { viewPtr->StopRendering(); });
    exchange->delivered = true; // lets a stuck frame end
    if (!finished) AbandonView();
    ASSERT_TRUE(finished) << "the stop and the frame wait for each other";
    EXPECT_FALSE(v.IsRendering());
}

// What a message delivered during that wait may run: nothing that stops, rebuilds or destroys the
// view under the wait.
TEST_F(ViewLifeCycleTest, WhileStoppingTheViewCannotBeStoppedOrRebuiltFromADeliveredMessage) {
    TTavorin& v = MakeView();
    struct Exchange {
        std::atomic<bool> armed{false}, sent{false}, delivered{false};
    };
    const auto exchange = std::make_shared<Exchange>();
    v.SetAfterD3DRender([exchange](TTavorin&) {
        if (!exchange->armed.load() || exchange->sent.exchange(true)) return;
        while (!exchange->delivered.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    std::vector<std::string> errors;
    bool flaggedStopping = false;
    windows->deliverSentMessages = [&, exchange] {
        if (!exchange->sent.load() || exchange->delivered.load()) return;
        flaggedStopping = v.StoppingRendering();
        for (auto call : {&TTavorin::StopRendering, &TTavorin::D3DFree, &TTavorin::D3DReInitialize}) {
            try {
                (v.*call)();
            } catch (const OndavixError& e) {
                errors.emplace_back(e.what());
            }
        }
        exchange->delivered = true;
    };
    v.StartRendering();
    exchange->armed = true;
    ASSERT_TRUE(WaitUntil([&] { return exchange->sent.load(); }));

    TTavorin* viewPtr = &v;
    const bool finished = FinishesWithin([viewPtr] { viewPtr->StopRendering(); });
    exchange->delivered = true;
    if (!finished) AbandonView();
    ASSERT_TRUE(finished) << "the stop and the frame wait for each other";

    EXPECT_TRUE(flaggedStopping);
    EXPECT_FALSE(v.StoppingRendering());
    EXPECT_EQ(errors, std::vector<std::string>(3, "Error: rendering cannot be rebuilt while it is being stopped."));
    EXPECT_FALSE(v.IsRendering());
    EXPECT_NE(v.Renderer(), nullptr);
    EXPECT_EQ(Record().creations.size(), 1u);
}

// A frame handler that asks its own view to rebuild (a host calling back into the library from its
// FFT callback) cannot stop the thread it runs on: the call fails and the view goes on drawing.
TEST_F(ViewLifeCycleTest, ARebuildAskedForOnTheRenderThreadFailsAndRenderingGoesOn) {
    TTavorin& v = MakeView();
    FrameWatch watch;
    std::atomic<bool> asked{false};
    std::string error;
    StopRenderingAtExit stop(view);
    watch.Attach(v);
    v.SetAfterD3DRender([&](TTavorin& sender) {
        if (asked.exchange(true)) return;
        try {
            sender.D3DReInitialize();
        } catch (const std::exception& e) {
            error = e.what();
        }
    });
    v.StartRendering();
    ASSERT_TRUE(WaitUntil([&] { return asked.load(); }));

    EXPECT_TRUE(watch.WaitForFrames(3)) << "rendering stopped";
    EXPECT_EQ(error.rfind("Error: ", 0), 0u) << error;
    EXPECT_NE(v.Renderer(), nullptr);
    EXPECT_EQ(Record().creations.size(), 1u);
}

TEST_F(ViewLifeCycleTest, StartRenderingFromAFrameStartsNoSecondThread) {
    TTavorin& v = MakeView();
    FrameWatch watch;
    StopRenderingAtExit stop(view);
    watch.Attach(v);
    // From the very first frame on, while the host thread may still be storing the thread.
    v.SetAfterD3DRender([](TTavorin& sender) { sender.StartRendering(); });
    v.StartRendering();
    ASSERT_TRUE(watch.WaitForFrames(5));
    EXPECT_EQ(watch.Threads(), 1u);
    EXPECT_EQ(Record().creations.size(), 1u);
}

TEST_F(ViewLifeCycleTest, AFailingFrameEndsTheThreadQuietlyUntilReinitialised) {
    TTavorin& v = MakeView();
    FrameWatch watch;
    std::atomic<bool> failed{false};
    StopRenderingAtExit stop(view);
    watch.Attach(v);
    v.SetAfterD3DRender([&](TTavorin&) {
        if (!failed.exchange(true)) throw std::runtime_error("host handler failed");
    });
    v.StartRendering();
    ASSERT_TRUE(WaitUntil([&] { return failed.load(); }));

    // The thread has ended: no more frames, though it still counts as the view's thread.
    const int frames = watch.Frames();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(watch.Frames(), frames);
    EXPECT_EQ(frames, 1);
    EXPECT_TRUE(v.IsRendering());
    v.StartRendering();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(watch.Frames(), frames);

    v.D3DReInitialize();
    EXPECT_TRUE(v.IsRendering());
    EXPECT_TRUE(watch.WaitForFrames(3));
}

struct ReInitCase {
    const char* name;
    bool automatic;
    bool renderingBefore;
    bool renderingAfter;
};

class D3DReInitializeTest : public ViewTest, public ::testing::WithParamInterface<ReInitCase> {};

TEST_P(D3DReInitializeTest, RebuildsAndKeepsTheRenderingState) {
    const ReInitCase& c = GetParam();
    TTavorin& v = MakeView();
    v.SetAutomaticRendering(false);
    if (c.renderingBefore) {
        v.StartRendering();
    } else {
        ASSERT_TRUE(v.D3DInit());
    }
    v.SetAutomaticRendering(c.automatic);

    v.D3DReInitialize();

    EXPECT_EQ(v.IsRendering(), c.renderingAfter);
    EXPECT_NE(v.Renderer(), nullptr);
    const RenderRecord record = Record();
    ASSERT_EQ(record.creations.size(), 2u);
    EXPECT_EQ(record.creations[1].renderersAliveBefore, 0);
    EXPECT_EQ(record.renderersAlive, 1);
    v.StopRendering();
    v.Render();
    EXPECT_EQ(Record().foreignBufferUses, 0);
}

INSTANTIATE_TEST_SUITE_P(States, D3DReInitializeTest,
                         ::testing::Values(ReInitCase{"InitialisedManual", false, false, false},
                                           ReInitCase{"InitialisedAutomatic", true, false, true},
                                           ReInitCase{"RenderingManual", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewLifeCycleTest, CloseUnbindsTheChannelAndReleasesEverything) {
    TTavorin& v = MakeView();
    v.StartRendering();
    v.SetChannel(5);

    v.Close();

    EXPECT_EQ(v.Channel(), 0u);
    EXPECT_FALSE(v.IsRendering());
    EXPECT_EQ(v.Renderer(), nullptr);
    EXPECT_EQ(Record().renderersAlive, 0);
    const Matrix4 identity = IdentityMatrix();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(v.WorldMatrix().m[r][c], identity.m[r][c]);
    }
}

TEST_F(ViewLifeCycleTest, DestroyingARenderingViewStopsItsThreadAndReleasesTheRenderer) {
    TTavorin& v = MakeView();
    FrameWatch watch;
    StopRenderingAtExit stop(view);
    watch.Attach(v);
    v.StartRendering();
    ASSERT_TRUE(watch.WaitForFrames(2));

    auto owned = std::shared_ptr<TTavorin>(std::move(view));
    auto destroy = [owned]() mutable { owned.reset(); };
    owned.reset();
    const bool finished = FinishesWithin(std::move(destroy));
    if (!finished) AbandonView();
    ASSERT_TRUE(finished);
    EXPECT_EQ(Record().renderersAlive, 0);
}

} // namespace
} // namespace ondavix::fakes
