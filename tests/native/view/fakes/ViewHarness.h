#pragma once
// A view on fake windows, a fake renderer and (when asked for) fake BASS libraries, plus the
// waiting helpers that keep thread tests from hanging.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "FakeBass.h"
#include "FakeRenderer.h"
#include "FakeViewWindows.h"
#include "view/Tavorin.h"

namespace ondavix::fakes {

constexpr std::chrono::milliseconds kPatience{5000};

// Polls until the condition holds; false after the timeout.
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kPatience) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs work on a thread of its own and waits for it; false when it has not finished in time. A
// thread that is stuck is left behind (detached): the caller must then keep alive whatever the
// work touches, see ViewTest::AbandonView. An exception of the work is rethrown here.
inline bool FinishesWithin(std::function<void()> work, std::chrono::milliseconds timeout = kPatience) {
    struct State {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::exception_ptr error;
    };
    auto state = std::make_shared<State>();
    std::thread([state, work = std::move(work)] {
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(state->mutex);
        state->finished = true;
        state->error = error;
        state->done.notify_all();
    }).detach();
    std::unique_lock lock(state->mutex);
    if (!state->done.wait_for(lock, timeout, [&] { return state->finished; })) return false;
    if (state->error) std::rethrow_exception(state->error);
    return true;
}

// Stops a view's render thread when it goes out of scope. Declare it after the locals that the
// view's handlers use, so that no frame runs into them once they are gone.
class StopRenderingAtExit {
public:
    explicit StopRenderingAtExit(std::unique_ptr<TTavorin>& view) : view_(view) {}
    ~StopRenderingAtExit() {
        if (view_) view_->StopRendering();
    }
    StopRenderingAtExit(const StopRenderingAtExit&) = delete;
    StopRenderingAtExit& operator=(const StopRenderingAtExit&) = delete;

private:
    std::unique_ptr<TTavorin>& view_;
};

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override { ResetBassScenario(); }

    // Builds the view on the libraries chosen in `bass` (none unless a test binds some).
    TTavorin& MakeView(Bounds initial = {0, 0, 400, 300}) {
        TavorinPlatform platform;
        platform.createWindows = [this, initial](IViewWindowEvents& events) {
            auto fake = std::make_unique<FakeViewWindows>(events, initial);
            windows = fake.get();
            return fake;
        };
        platform.rendererFactory = &factory;
        platform.bass = &bass;
        platform.bindLibrariesLoadedSince = bindLibrariesLoadedSince;
        view = std::make_unique<TTavorin>(platform);
        return *view;
    }

    // A view with a renderer and meshes but no render thread, so that a test drives Render itself.
    TTavorin& MakeInitialisedView() {
        TTavorin& v = MakeView();
        v.SetAutomaticRendering(false);
        EXPECT_TRUE(v.D3DInit());
        return v;
    }

    // After a thread got stuck in the view: leak the view, its renderer log and libraries rather
    // than free them under the stuck thread.
    void AbandonView() {
        (void)view.release();
        abandoned_ = true;
    }

    RenderRecord Record() const { return factory.log.Read(); }

    // Declared in destruction order: the view goes first, then what it reports into.
    std::unique_ptr<FakeRendererFactory> factoryOwner_ = std::make_unique<FakeRendererFactory>();
    FakeRendererFactory& factory = *factoryOwner_;
    BassApi bass{};
    // What the view calls to bind libraries the host loaded after it (may rebind `bass`).
    std::function<void()> bindLibrariesLoadedSince;
    FakeViewWindows* windows = nullptr; // owned by the view
    std::unique_ptr<TTavorin> view;

public:
    ~ViewTest() override {
        if (abandoned_) (void)factoryOwner_.release();
    }

private:
    bool abandoned_ = false;
};

} // namespace ondavix::fakes
