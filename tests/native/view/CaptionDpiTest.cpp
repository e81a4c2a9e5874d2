// The captions follow the DPI of the view's window: their font, their label sizes and the margins
// of the 3D area grow with it, and they stay inside the view at any DPI.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

#include "fakes/ViewHarness.h"

namespace ondavix::fakes {
namespace {

constexpr int kPoints = 8; // the view's default caption font size
constexpr Bounds kView{0, 0, 400, 300};

// What a 96 DPI design becomes at `dpi`: `pixels96` * dpi / 96.
double At(int dpi, double pixels96) { return pixels96 * dpi / 96.0; }

class CaptionDpiTest : public ViewTest {
protected:
    void ExpectCaptionsAt(int dpi, const Bounds& viewBounds = kView) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi, " << viewBounds.width << "x" << viewBounds.height);
        const Bounds inner = windows->InnerBounds();
        // The layout's margins: 7 font sizes on the left, 2.5 below, as pixels at 96 DPI.
        EXPECT_NEAR(inner.left, At(dpi, 7.0 * kPoints), 3.5);
        EXPECT_NEAR(viewBounds.height - inner.height, At(dpi, 2.5 * kPoints), 1.0);
        for (int label = 0; label < kLabelCount; ++label) {
            SCOPED_TRACE(testing::Message() << "label " << label);
            EXPECT_EQ(windows->labels[static_cast<std::size_t>(label)].dpi, dpi);
            EXPECT_EQ(windows->labels[static_cast<std::size_t>(label)].font.size, kPoints);
            // A point is 1/72 inch.
            EXPECT_NEAR(windows->LabelBounds(label).height, kPoints * dpi / 72.0, 0.5);
            if (!windows->LabelVisible(label)) continue;
            const Bounds b = windows->LabelBounds(label);
            EXPECT_GE(b.left, 0);
            EXPECT_GE(b.top, 0);
            EXPECT_LE(b.left + b.width, viewBounds.width);
            EXPECT_LE(b.top + b.height, viewBounds.height);
        }
        // The level captions stand in the left margin, the frequency captions below the 3D area.
        for (int k = 0; k < kLevelLabelCount; ++k)
            EXPECT_LE(windows->LabelBounds(LevelLabel(k)).left + windows->LabelBounds(LevelLabel(k)).width, inner.left);
        for (int k = 0; k < kFreqLabelCount; ++k)
            EXPECT_GE(windows->LabelBounds(FreqLabel(k)).top, inner.top + inner.height);
    }
};

TEST_F(CaptionDpiTest, CaptionsTakeTheWindowsDpiAndStayInside) {
    for (const int dpi : {96, 120, 144, 192}) {
        MakeView(kView);
        windows->dpi = dpi;
        view->SetAutomaticRendering(false);
        ASSERT_TRUE(view->D3DInit());
        ExpectCaptionsAt(dpi);
        view.reset();
    }
}

TEST_F(CaptionDpiTest, LabelsAreHalfAgainAsHighAt144AsAt96) {
    int heights[2][kLabelCount]{};
    const int dpis[2] = {96, 144};
    for (int run = 0; run < 2; ++run) {
        MakeView(kView);
        windows->dpi = dpis[run];
        view->SetAutomaticRendering(false);
        ASSERT_TRUE(view->D3DInit());
        for (int label = 0; label < kLabelCount; ++label) heights[run][label] = windows->LabelBounds(label).height;
        view.reset();
    }
    for (int label = 0; label < kLabelCount; ++label)
        EXPECT_NEAR(heights[1][label], 1.5 * heights[0][label], 1.0) << "label " << label;
}

// A window that moves to a monitor of another DPI: the captions are measured and placed again, the
// renderer rebuilt for the 3D area's new size; without a renderer the layout alone follows.
TEST_F(CaptionDpiTest, ADpiChangeLaysTheCaptionsOutAgain) {
    for (const bool initialised : {true, false}) {
        SCOPED_TRACE(initialised ? "with a renderer" : "without one");
        MakeView(kView);
        view->SetAutomaticRendering(false);
        if (initialised) ASSERT_TRUE(view->D3DInit());
        const int renderersBefore = static_cast<int>(Record().creations.size());
        windows->ChangeDpi(144);
        ExpectCaptionsAt(144);
        EXPECT_EQ(static_cast<int>(Record().creations.size()), renderersBefore + (initialised ? 1 : 0));
        windows->ChangeDpi(96);
        ExpectCaptionsAt(96);
        view.reset();
    }
}

// A DPI change or a resize that reaches the view while it cannot lay itself out (a handler of one
// of its frames dispatching messages, or a message delivered while it waits for its render thread to
// stop) is kept, and applied from the message loop once that is over: the host need not resize the
// view again, and the renderer is rebuilt for the 3D area's new size.
TEST_F(CaptionDpiTest, ADpiChangeOrAResizeDuringAFrameOrAStopIsAppliedAfterIt) {
    struct Change {
        const char* name;
        std::function<void(FakeViewWindows&)> make; // on the window thread
        std::function<bool(const FakeViewWindows&)> arrived;
        int dpi;                // the captions' DPI after it
        Bounds viewBounds;      // the view's size after it
        int innerWidth = 0;     // the 3D area after it, when known exactly (0: as laid out)
        int innerHeight = 0;
    };
    // At 96 DPI the 3D area keeps 7 font sizes (56 pixels) on the left and the 1 pixel frame on the
    // right, and 2.5 font sizes (20 pixels) below: a 600x450 view has a 543x430 area.
    const Change changes[] = {
        {"a DPI change", [](FakeViewWindows& w) { w.ChangeDpi(144); },
         [](const FakeViewWindows& w) { return w.dpi == 144; }, 144, kView},
        {"a resize", [](FakeViewWindows& w) { w.SetViewBounds({0, 0, 600, 450}); },
         [](const FakeViewWindows& w) { return w.ViewBounds().width == 600; }, 96, Bounds{0, 0, 600, 450}, 543,
         430},
    };
    struct Arrival {
        const char* name;
        std::function<void(const Change&)> run; // on a view initialised and not rendering
    };
    const Arrival arrivals[] = {
        {"a frame's handler",
         [this](const Change& change) {
             TTavorin& v = *view;
             v.SetBeforeD3DRender([this, &change](TTavorin&) { change.make(*windows); });
             v.Render();
             v.SetBeforeD3DRender(nullptr);
         }},
        {"the first line fetched by an initialisation",
         [this](const Change& change) {
             TTavorin& v = *view;
             v.SetOnNeedFFTData([this, &change](TTavorin&, float* data, std::int32_t count) {
                 if (!change.arrived(*windows)) change.make(*windows);
                 std::fill(data, data + count, 0.0f);
                 return 1;
             });
             ASSERT_TRUE(v.D3DInit());
             v.SetOnNeedFFTData(nullptr);
         }},
        {"a message delivered while rendering stops",
         [this](const Change& change) {
             TTavorin& v = *view;
             // The frame sends a message to the window thread and waits for it (SendMessage).
             struct Exchange {
                 std::atomic<bool> armed{false}, sent{false}, delivered{false};
             };
             const auto exchange = std::make_shared<Exchange>();
             v.SetAfterD3DRender([exchange](TTavorin&) {
                 if (!exchange->armed.load() || exchange->sent.exchange(true)) return;
                 while (!exchange->delivered.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
             });
             windows->deliverSentMessages = [this, exchange, &change] {
                 if (!exchange->sent.load() || exchange->delivered.load()) return;
                 change.make(*windows); // the host's handler of that message dispatches messages
                 exchange->delivered = true;
             };
             v.StartRendering();
             exchange->armed = true;
             ASSERT_TRUE(WaitUntil([&] { return exchange->sent.load(); }));
             TTavorin* viewPtr = &v;
             const bool finished = FinishesWithin([viewPtr] { viewPtr->StopRendering(); });
             exchange->delivered = true; // lets a stuck frame end
             if (!finished) AbandonView();
             ASSERT_TRUE(finished) << "the stop and the frame wait for each other";
             windows->deliverSentMessages = nullptr;
             v.SetAfterD3DRender(nullptr);
         }},
    };
    for (const Change& change : changes) {
        for (const Arrival& arrival : arrivals) {
            SCOPED_TRACE(testing::Message() << change.name << " during " << arrival.name);
            MakeView(kView);
            view->SetAutomaticRendering(false);
            ASSERT_TRUE(view->D3DInit());
            ExpectCaptionsAt(96);
            arrival.run(change);
            if (HasFatalFailure()) return;
            ASSERT_TRUE(change.arrived(*windows)) << "the change did not arrive";
            windows->DeliverPosted(); // the window thread's message loop after the frame or the stop
            ExpectCaptionsAt(change.dpi, change.viewBounds);
            // The renderer follows the 3D area's new size.
            const Bounds inner = windows->InnerBounds();
            if (change.innerWidth != 0) {
                EXPECT_EQ(inner.width, change.innerWidth);
                EXPECT_EQ(inner.height, change.innerHeight);
            }
            EXPECT_NE(view->Renderer(), nullptr);
            EXPECT_EQ(Record().renderersAlive, 1);
            ASSERT_FALSE(Record().creations.empty());
            EXPECT_EQ(Record().creations.back().width, inner.width);
            EXPECT_EQ(Record().creations.back().height, inner.height);
            view.reset();
        }
    }
}

TEST_F(CaptionDpiTest, TheSameOrAMeaninglessDpiChangesNothing) {
    MakeView(kView);
    view->SetAutomaticRendering(false);
    ASSERT_TRUE(view->D3DInit());
    const int textsBefore = windows->counters.setLabelText;
    windows->ChangeDpi(96);
    EXPECT_EQ(windows->counters.setLabelText, textsBefore);
    for (const int dpi : {0, -96, 100000}) {
        windows->ChangeDpi(dpi); // counts as 96
        EXPECT_EQ(windows->counters.setLabelText, textsBefore);
    }
    ExpectCaptionsAt(96);
}

} // namespace
} // namespace ondavix::fakes
