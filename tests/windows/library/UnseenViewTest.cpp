// A view its host's user cannot see leaves the host's frame source alone: while the host window is
// minimised, the view or a window above it hidden, or its panel of no size, OnNeedFFTData is not
// called; once the view can be seen again, it is called again (within a frame, a few milliseconds;
// the wait below is generous on purpose, so that a busy machine cannot fail it).
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "HostWindow.h"
#include "OndavixLibrary.h"
#include "ondavix/OndavixDefs.h"

namespace {

using ondavix::test::HostWindow;
using ondavix::test::OndavixLibrary;
using ondavix::test::PumpUntil;
using namespace std::chrono_literals;

std::atomic<int> g_frames{0};

int32_t __stdcall CountingFrame(void*, float* data, int32_t count) {
    for (int32_t i = 0; i < count; ++i) data[i] = (i == count / 4) ? 1.0f : 0.0f;
    ++g_frames;
    return 1;
}

// Pumps the host's messages for a while, whatever happens meanwhile.
void PumpFor(std::chrono::milliseconds length) { PumpUntil([] { return false; }, length); }

struct Scene {
    HostWindow& host;
    HWND panel;              // the view's parent, a child of the host
    HWND view;               // the view's own window
    const ondavix::test::OndavixExports& api;
    t_Tavorin_Display handle;
};

struct UnseenCase {
    const char* name;
    std::function<void(Scene&)> hide;
    std::function<void(Scene&)> show;
};

void ResizePanel(Scene& s, int width, int height) {
    SetWindowPos(s.panel, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    s.api.ReAlign(s.handle, s.panel);
}

const UnseenCase kCases[] = {
    {"HostMinimised", [](Scene& s) { ShowWindow(s.host.Handle(), SW_MINIMIZE); },
     [](Scene& s) { ShowWindow(s.host.Handle(), SW_RESTORE); }},
    {"ViewHidden", [](Scene& s) { ShowWindow(s.view, SW_HIDE); }, [](Scene& s) { ShowWindow(s.view, SW_SHOW); }},
    {"ParentPanelHidden", [](Scene& s) { ShowWindow(s.panel, SW_HIDE); },
     [](Scene& s) { ShowWindow(s.panel, SW_SHOW); }},
    {"HostHidden", [](Scene& s) { ShowWindow(s.host.Handle(), SW_HIDE); },
     [](Scene& s) { ShowWindow(s.host.Handle(), SW_SHOW); }},
    {"PanelOfNoSize", [](Scene& s) { ResizePanel(s, 0, 0); }, [](Scene& s) { ResizePanel(s, 320, 200); }},
};

void PrintTo(const UnseenCase& c, std::ostream* os) { *os << c.name; }

class UnseenView : public ::testing::TestWithParam<UnseenCase> {};

TEST_P(UnseenView, TheSourceRestsWhileTheViewCannotBeSeenAndResumesWhenItCan) {
    OndavixLibrary library(ondavix::test::DistOndavixPath());
    ASSERT_TRUE(library.Loaded());
    const auto& api = library.Api();
    HostWindow host(400, 300);
    HWND panel = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 10, 320, 200, host.Handle(), nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(panel, nullptr);
    t_Tavorin_CreateParams create{};
    create.ParentWindow = panel;
    create.Antialiasing = 1;
    t_Tavorin_Display view = api.Create(&create);
    ASSERT_NE(view, nullptr);
    t_Tavorin_Params p{};
    ASSERT_EQ(api.GetParams(view, &p), -1);
    p.OnNeedFFTData = CountingFrame;
    ASSERT_EQ(api.SetParams(view, &p), -1);
    g_frames = 0;
    ASSERT_TRUE(PumpUntil([] { return g_frames.load() > 3; }, 20s)) << "the view never drew";

    Scene scene{host, panel, FindWindowExW(panel, nullptr, L"TTavorin", nullptr), api, view};
    ASSERT_NE(scene.view, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        GetParam().hide(scene);
        PumpFor(300ms); // the frame in progress ends
        const int hidden = g_frames.load();
        PumpFor(700ms);
        EXPECT_EQ(g_frames.load(), hidden) << "the source was asked while the view could not be seen";

        GetParam().show(scene);
        EXPECT_TRUE(PumpUntil([hidden] { return g_frames.load() > hidden; }, 10s))
            << "the view did not draw again once it could be seen";
        PumpFor(100ms);
    }
    EXPECT_EQ(api.Free(view), -1);
    DestroyWindow(panel);
}

INSTANTIATE_TEST_SUITE_P(Hosts, UnseenView, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
