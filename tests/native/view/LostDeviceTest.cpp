// A device lost under a running view (a driver update, a GPU reset): Present says so, and the view
// rebuilds its renderer on its window thread and goes on drawing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "fakes/ViewHarness.h"

namespace ondavix::fakes {
namespace {

constexpr std::int32_t Hresult(std::uint32_t bits) { return static_cast<std::int32_t>(bits); }

struct PresentCase {
    const char* name;
    std::int32_t result;
    bool rebuilds;
};

class PresentResultTest : public ViewTest, public ::testing::WithParamInterface<PresentCase> {};

// The host drives the frames itself, on its window thread.
TEST_P(PresentResultTest, OnlyALostDeviceRebuildsTheRendererOnTheWindowThread) {
    TTavorin& v = MakeInitialisedView();
    IRenderer* first = v.Renderer();
    factory.log.presentResult = GetParam().result;

    v.Render();
    factory.log.presentResult = 0;
    const int posted = windows->DeliverPosted();

    EXPECT_EQ(posted, GetParam().rebuilds ? 1 : 0);
    const RenderRecord record = Record();
    ASSERT_EQ(record.creations.size(), GetParam().rebuilds ? 2u : 1u);
    EXPECT_EQ(record.renderersAlive, 1);
    EXPECT_EQ(record.creations.back().renderersAliveBefore, 0) << "two renderers for one window";
    EXPECT_EQ(v.Renderer() != first, GetParam().rebuilds);
    EXPECT_FALSE(v.IsRendering()) << "a view its host drives must not start a thread of its own";

    factory.log.ForgetCalls();
    v.Render();
    EXPECT_EQ(Record().presents, 1);
    EXPECT_EQ(Record().foreignBufferUses, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Results, PresentResultTest,
    ::testing::Values(PresentCase{"Success", 0, false},
                      PresentCase{"Occluded", Hresult(0x087A0001u), false}, // DXGI_STATUS_OCCLUDED
                      PresentCase{"WasStillDrawing", Hresult(0x887A000Au), false},
                      PresentCase{"Fail", Hresult(0x80004005u), false},
                      PresentCase{"DeviceRemoved", Hresult(0x887A0005u), true},
                      PresentCase{"DeviceReset", Hresult(0x887A0007u), true}),
    [](const auto& info) { return std::string(info.param.name); });

using LostDeviceTest = ViewTest;

TEST_F(LostDeviceTest, ARenderingViewGoesOnRenderingOnTheNewRenderer) {
    TTavorin& v = MakeView();
    std::atomic<int> frames{0};
    StopRenderingAtExit stop(view);
    v.SetAfterD3DRender([&](TTavorin&) { ++frames; });
    v.StartRendering();
    ASSERT_TRUE(WaitUntil([&] { return frames.load() >= 2; }));

    factory.log.presentResult = Hresult(0x887A0005u);
    ASSERT_TRUE(WaitUntil([&] { return windows->PendingRendererLost() > 0; })) << "the loss was not reported";
    factory.log.presentResult = 0;
    // The dead device is left alone until the window thread has rebuilt it: one report only.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(windows->PendingRendererLost(), 1);
    EXPECT_EQ(windows->DeliverPosted(), 1);

    EXPECT_TRUE(v.IsRendering());
    EXPECT_EQ(Record().creations.size(), 2u);
    EXPECT_EQ(Record().renderersAlive, 1);
    const int before = frames.load();
    EXPECT_TRUE(WaitUntil([&] { return frames.load() >= before + 3; })) << "rendering did not go on";
    EXPECT_EQ(Record().foreignBufferUses, 0);
}

TEST_F(LostDeviceTest, ARebuildThatFailsLeavesTheViewReleasedWithoutRaising) {
    TTavorin& v = MakeInitialisedView();
    factory.log.presentResult = Hresult(0x887A0007u);
    v.Render();
    factory.log.failCreateRenderer = true;

    EXPECT_NO_THROW(windows->DeliverPosted());

    EXPECT_EQ(v.Renderer(), nullptr);
    EXPECT_EQ(Record().renderersAlive, 0);
    // The host's own re-initialisation brings it back.
    factory.log.failCreateRenderer = false;
    factory.log.presentResult = 0;
    v.D3DReInitialize();
    EXPECT_NE(v.Renderer(), nullptr);
}

// The host rebuilt or released the view before the window thread came to the request: there is
// nothing left to rebuild.
struct OvertakenCase {
    const char* name;
    void (*hostCall)(TTavorin&);
    bool rendererAfter;
    std::size_t creationsAfter;
};

class OvertakenRequestTest : public ViewTest, public ::testing::WithParamInterface<OvertakenCase> {};

TEST_P(OvertakenRequestTest, ALateRequestChangesNothing) {
    TTavorin& v = MakeInitialisedView();
    factory.log.presentResult = Hresult(0x887A0005u);
    v.Render();
    factory.log.presentResult = 0;
    GetParam().hostCall(v);

    windows->DeliverPosted();

    EXPECT_EQ(v.Renderer() != nullptr, GetParam().rendererAfter);
    EXPECT_EQ(Record().creations.size(), GetParam().creationsAfter);
}

INSTANTIATE_TEST_SUITE_P(
    HostCalls, OvertakenRequestTest,
    ::testing::Values(OvertakenCase{"D3DFree", [](TTavorin& v) { v.D3DFree(); }, false, 1u},
                      OvertakenCase{"D3DReInitialize", [](TTavorin& v) { v.D3DReInitialize(); }, true, 2u}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LostDeviceTest, FramesAfterTheLossDrawNothingUntilTheRebuild) {
    TTavorin& v = MakeInitialisedView();
    factory.log.presentResult = Hresult(0x887A0005u);
    v.Render();
    factory.log.ForgetCalls();

    v.Render();
    v.Render();

    EXPECT_TRUE(Record().ops.empty());
    EXPECT_EQ(windows->PendingRendererLost(), 1);
}

} // namespace
} // namespace ondavix::fakes
