// Host code that calls back into its view while the view is running it: the frame source during
// initialisation, frame handlers changing the FFT size, handlers assigning their own event.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fakes/ViewHarness.h"

namespace ondavix::fakes {
namespace {

bool Contains(const std::vector<std::string>& ops, const std::string& op) {
    return std::find(ops.begin(), ops.end(), op) != ops.end();
}

using HandlerReentryTest = ViewTest;

// What the host's frame source tries on its view while D3DInit fetches the first line.
struct InitReentryCase {
    const char* name;
    std::function<void(TTavorin&)> call;
};

class InitialisationReentryTest : public ViewTest, public ::testing::WithParamInterface<InitReentryCase> {};

TEST_P(InitialisationReentryTest, TheFrameSourceCannotRebuildOrReleaseTheViewUnderItsInitialisation) {
    TTavorin& v = MakeView();
    v.SetAutomaticRendering(false);
    int calls = 0;
    bool markedAsOwnFrame = false;
    std::string error;
    v.SetOnNeedFFTData([&](TTavorin& sender, float*, std::int32_t) {
        if (++calls > 1) return 1; // the rebuild, if it got through, fetches again
        markedAsOwnFrame = sender.InOwnFrame();
        try {
            GetParam().call(sender);
        } catch (const OndavixError& e) {
            error = e.what();
        }
        return 1;
    });

    ASSERT_TRUE(v.D3DInit());

    EXPECT_TRUE(markedAsOwnFrame) << "the library would let the host free the view here";
    EXPECT_EQ(error, "Error: rendering cannot be stopped or rebuilt from a frame.");
    EXPECT_EQ(calls, 1);
    EXPECT_NE(v.Renderer(), nullptr);
    const RenderRecord record = Record();
    EXPECT_EQ(record.creations.size(), 1u);
    EXPECT_EQ(record.renderersAlive, 1);
    v.Render();
    EXPECT_EQ(Record().foreignBufferUses, 0);
    EXPECT_FALSE(v.InOwnFrame()) << "the mark outlived the initialisation";
}

INSTANTIATE_TEST_SUITE_P(
    Calls, InitialisationReentryTest,
    ::testing::Values(InitReentryCase{"D3DReInitialize", [](TTavorin& v) { v.D3DReInitialize(); }},
                      InitReentryCase{"D3DFree", [](TTavorin& v) { v.D3DFree(); }},
                      InitReentryCase{"D3DInit", [](TTavorin& v) { v.D3DInit(); }},
                      InitReentryCase{"StopRendering", [](TTavorin& v) { v.StopRendering(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// An FFT size change made by the frame source itself: the frame it fetched has the old size, and
// the line buffer of the old size is gone. Later frames must draw lines of the new size.
struct SizeChangeCase {
    const char* name;
    bool duringInitialisation;
};

class SizeChangeFromSourceTest : public ViewTest, public ::testing::WithParamInterface<SizeChangeCase> {};

TEST_P(SizeChangeFromSourceTest, LaterFramesDrawTheLineAtTheNewSize) {
    TTavorin& v = MakeView();
    v.SetAutomaticRendering(false);
    std::atomic<bool> changeNow{GetParam().duringInitialisation};
    v.SetOnNeedFFTData([&](TTavorin& sender, float* data, std::int32_t count) {
        if (changeNow.exchange(false)) sender.SetBASSFFTFlag(0x80000005u); // 4096 values
        std::fill(data, data + count, 1.0f);
        return 1;
    });
    ASSERT_TRUE(v.D3DInit());
    if (!GetParam().duringInitialisation) {
        changeNow = true;
        v.Render(); // the frame that changes the size
    }
    ASSERT_EQ(v.FftSize(), 4096u);
    factory.log.ForgetCalls();

    v.Render();
    v.Render();

    const RenderRecord record = Record();
    EXPECT_FALSE(std::any_of(record.ops.begin(), record.ops.end(),
                             [](const std::string& op) { return op.rfind("WriteFailed", 0) == 0; }))
        << "a buffer of the old size is being written";
    ASSERT_EQ(record.lastLine.size(), 4095u);
    ASSERT_EQ(record.draws.size(), 4u);
    EXPECT_EQ(record.draws[1].count, 4094u);
    EXPECT_EQ(record.draws[3].count, 4094u);
}

INSTANTIATE_TEST_SUITE_P(When, SizeChangeFromSourceTest,
                         ::testing::Values(SizeChangeCase{"InAFrame", false}, SizeChangeCase{"AtInitialisation", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandlerReentryTest, TheFrameThatChangedTheSizeDrawsNoLineOfTheOldSize) {
    TTavorin& v = MakeView();
    v.SetAutomaticRendering(false);
    bool change = false;
    v.SetOnNeedFFTData([&](TTavorin& sender, float*, std::int32_t) {
        if (std::exchange(change, false)) sender.SetBASSFFTFlag(0x80000003u); // 1024 values
        return 1;
    });
    ASSERT_TRUE(v.D3DInit());
    factory.log.ForgetCalls();
    change = true;

    v.Render();

    const RenderRecord record = Record();
    ASSERT_EQ(record.draws.size(), 1u) << "only the grid: the frame fetched was of the old size";
    EXPECT_EQ(record.draws[0].topology, Topology::LineList);
    EXPECT_FALSE(Contains(record.ops, "CreateDynamic(#3,2047)"));
    EXPECT_EQ(record.presents, 1);
}

// Each event assigned anew by its own handler while it runs. The handler reads one of its captures
// after the assignment: if the running callable was destroyed, that read is a use after free.
struct SelfAssignCase {
    const char* name;
    std::function<void(TTavorin&, std::function<void(TTavorin&)>)> install; // installs handler on the event
    std::function<void(TTavorin&, FakeViewWindows&)> raise;                 // raises the event once
};

void RaiseInput(FakeViewWindows& windows, InputKind kind) {
    InputEvent event;
    event.kind = kind;
    event.wheelDelta = 120;
    event.charCode = 65;
    windows.SendInput(event);
}

class SelfAssigningHandlerTest : public ViewTest, public ::testing::WithParamInterface<SelfAssignCase> {};

TEST_P(SelfAssigningHandlerTest, RunsToItsEndAndTheNewHandlerTakesOver) {
    TTavorin& v = MakeView();
    v.SetAutomaticRendering(false);
    ASSERT_TRUE(v.D3DInit());
    const SelfAssignCase& c = GetParam();
    std::vector<std::string> seen;
    auto replacement = [&seen](TTavorin&) { seen.emplace_back("replacement"); };
    // Captures that live on the heap, so that ASan sees a read through a freed callable.
    auto note = std::make_shared<std::string>("first handler ran to its end");
    c.install(v, [&, note, replacement, c](TTavorin& sender) {
        c.install(sender, replacement);
        seen.push_back(*note);
    });

    c.raise(v, *windows);
    c.raise(v, *windows);

    EXPECT_EQ(seen, (std::vector<std::string>{"first handler ran to its end", "replacement"}));
}

INSTANTIATE_TEST_SUITE_P(
    Events, SelfAssigningHandlerTest,
    ::testing::Values(
        SelfAssignCase{"BeforeD3DRender",
                       [](TTavorin& v, auto h) { v.SetBeforeD3DRender([h](TTavorin& s) { h(s); }); },
                       [](TTavorin& v, FakeViewWindows&) { v.Render(); }},
        SelfAssignCase{"AfterD3DRender",
                       [](TTavorin& v, auto h) { v.SetAfterD3DRender([h](TTavorin& s) { h(s); }); },
                       [](TTavorin& v, FakeViewWindows&) { v.Render(); }},
        SelfAssignCase{"OnNeedFFTData",
                       [](TTavorin& v, auto h) {
                           v.SetOnNeedFFTData([h](TTavorin& s, float*, std::int32_t) {
                               h(s);
                               return 1;
                           });
                       },
                       [](TTavorin& v, FakeViewWindows&) { v.Render(); }},
        SelfAssignCase{"OnMouseDown",
                       [](TTavorin& v, auto h) { v.OnMouseDown = [h](TTavorin& s, int, int, int) { h(s); }; },
                       [](TTavorin&, FakeViewWindows& w) { RaiseInput(w, InputKind::MouseDown); }},
        SelfAssignCase{"OnMouseUp",
                       [](TTavorin& v, auto h) { v.OnMouseUp = [h](TTavorin& s, int, int, int) { h(s); }; },
                       [](TTavorin&, FakeViewWindows& w) { RaiseInput(w, InputKind::MouseUp); }},
        SelfAssignCase{"OnMouseMove",
                       [](TTavorin& v, auto h) { v.OnMouseMove = [h](TTavorin& s, int, int) { h(s); }; },
                       [](TTavorin&, FakeViewWindows& w) { RaiseInput(w, InputKind::MouseMove); }},
        SelfAssignCase{"OnDblClick",
                       [](TTavorin& v, auto h) { v.OnDblClick = [h](TTavorin& s, int, int) { h(s); }; },
                       [](TTavorin&, FakeViewWindows& w) { RaiseInput(w, InputKind::DblClick); }},
        SelfAssignCase{"OnMouseWheel",
                       [](TTavorin& v, auto h) { v.OnMouseWheel = [h](TTavorin& s, std::int16_t&) { h(s); }; },
                       [](TTavorin&, FakeViewWindows& w) { RaiseInput(w, InputKind::MouseWheel); }},
        SelfAssignCase{"OnKeyDown",
                       [](TTavorin& v, auto h) { v.OnKeyDown = [h](TTavorin& s, std::uint16_t&) { h(s); }; },
                       [](TTavorin&, FakeViewWindows& w) { RaiseInput(w, InputKind::KeyDown); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ondavix::fakes
