// IdleWhenSilent: a view whose line has stood still for a second (the same values, or silence
// below -96 dB) goes on asking its source but presents nothing, until the line or what it is drawn
// with changes. Without the option, every frame presents.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "fakes/ViewHarness.h"

namespace ondavix::fakes {
namespace {

using namespace std::chrono_literals;

class StillLineTest : public ViewTest {
protected:
    // A view whose host drives the frames, drawing `level` at one value (and `noise` elsewhere).
    TTavorin& MakeStillView(bool idleWhenSilent) {
        TTavorin& v = MakeInitialisedView();
        v.SetOnNeedFFTData([this](TTavorin&, float* data, std::int32_t count) {
            ++fetches;
            const float noise = (fetches.load() % 2) ? noiseA.load() : noiseB.load();
            for (std::int32_t i = 0; i < count; ++i) data[i] = noise;
            data[count / 4] = level.load();
            return 1;
        });
        ViewOptions options = v.Options();
        options.idleWhenSilent = idleWhenSilent;
        v.SetOptions(options);
        factory.log.ForgetCalls();
        return v;
    }

    // Frames for a little over the second of rest.
    int PresentsOverARest(TTavorin& v) {
        const int before = Record().presents;
        v.Render();
        std::this_thread::sleep_for(1100ms);
        v.Render();
        v.Render();
        return Record().presents - before;
    }

    std::atomic<int> fetches{0};
    std::atomic<float> level{0.5f};
    std::atomic<float> noiseA{0.0f}, noiseB{0.0f};
};

TEST_F(StillLineTest, AStillLineStopsPresentingAfterASecondAndAChangePresentsAtOnce) {
    TTavorin& v = MakeStillView(true);
    EXPECT_EQ(PresentsOverARest(v), 1) << "only the frame before the second of rest presents";
    const int fetched = fetches.load();
    v.Render();
    EXPECT_EQ(fetches.load(), fetched + 1) << "a resting view still asks its source";
    EXPECT_EQ(Record().presents, 1);

    level = 0.25f;
    v.Render();
    EXPECT_EQ(Record().presents, 2) << "the first changed line is presented";

    EXPECT_EQ(PresentsOverARest(v), 1);
    v.SetGFXZoom(2.0);
    v.Render();
    EXPECT_EQ(Record().presents, 4) << "a zoomed picture is presented though the line stands still";
}

TEST_F(StillLineTest, SilenceRestsWhateverItsNoiseBelowMinus96Decibels) {
    TTavorin& v = MakeStillView(true);
    level = 0.0f;
    noiseA = 1e-6f;
    noiseB = 3e-6f;
    EXPECT_EQ(PresentsOverARest(v), 1);

    noiseA = 1e-3f; // -60 dB: heard, and drawn
    noiseB = 1e-3f;
    v.Render();
    EXPECT_EQ(Record().presents, 2);
}

TEST_F(StillLineTest, WithoutTheOptionEveryFramePresents) {
    TTavorin& v = MakeStillView(false);
    EXPECT_EQ(PresentsOverARest(v), 3);
}

} // namespace
} // namespace ondavix::fakes
