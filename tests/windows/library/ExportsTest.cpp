// The built Ondavix.dll as a host sees it: loaded by path, driven only through its eight exports,
// its windows inspected from outside.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HostWindow.h"
#include "OndavixLibrary.h"
#include "ondavix/OndavixDefs.h"

extern "C" int OndavixCHostRun(const wchar_t* dllPath, char* report, size_t reportSize);
extern "C" int OndavixCOptionsHostRun(const wchar_t* dllPath, char* report, size_t reportSize);

namespace {

using ondavix::test::HostWindow;
using ondavix::test::OndavixExports;
using ondavix::test::OndavixLibrary;
using ondavix::test::PumpMessages;
using ondavix::test::PumpUntil;
using namespace std::chrono_literals;

const std::wstring kDllPath = ondavix::test::DistOndavixPath();

class OndavixDll : public ::testing::Test {
protected:
    void SetUp() override {
        library_ = std::make_unique<OndavixLibrary>(kDllPath);
        ASSERT_TRUE(library_->Loaded()) << "cannot load Ondavix.dll, error " << GetLastError();
        api_ = library_->Api();
    }

    t_Tavorin_Display CreateView(HWND parent) {
        t_Tavorin_CreateParams params{};
        params.ParentWindow = parent;
        params.Antialiasing = 4;
        t_Tavorin_Display view = api_.Create(&params);
        PumpMessages();
        return view;
    }

    t_Tavorin_Params Params(t_Tavorin_Display view) {
        t_Tavorin_Params p{};
        EXPECT_EQ(api_.GetParams(view, &p), -1);
        return p;
    }

    std::unique_ptr<OndavixLibrary> library_;
    OndavixExports api_;
};

HWND ViewWindow(HWND host) { return FindWindowExW(host, nullptr, L"TTavorin", nullptr); }

// A child's rectangle in its parent's client coordinates.
RECT RectInParent(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::string WindowText(HWND hwnd) {
    wchar_t buffer[256] = {};
    const int n = GetWindowTextW(hwnd, buffer, 256);
    std::string text;
    for (int i = 0; i < n; ++i) text.push_back(static_cast<char>(buffer[i]));
    return text;
}

std::vector<HWND> Labels(HWND view) {
    std::vector<HWND> labels;
    for (HWND child = FindWindowExW(view, nullptr, L"TLabel", nullptr); child;
         child = FindWindowExW(view, child, L"TLabel", nullptr)) {
        labels.push_back(child);
    }
    return labels;
}

// Texts of the visible labels, ordered left to right along the bottom (frequency captions).
std::vector<std::string> FrequencyTexts(HWND view, int bottomRowTop) {
    std::vector<std::pair<int, std::string>> row;
    for (HWND label : Labels(view)) {
        const RECT r = RectInParent(label);
        if (IsWindowVisible(label) && r.top == bottomRowTop) row.emplace_back(r.left, WindowText(label));
    }
    std::sort(row.begin(), row.end());
    std::vector<std::string> texts;
    for (auto& [left, text] : row) texts.push_back(text);
    return texts;
}

TEST_F(OndavixDll, ExportsAllEightNamesUndecorated) {
    EXPECT_NE(api_.Create, nullptr);
    EXPECT_NE(api_.Free, nullptr);
    EXPECT_NE(api_.SetChannel, nullptr);
    EXPECT_NE(api_.GetChannel, nullptr);
    EXPECT_NE(api_.ReAlign, nullptr);
    EXPECT_NE(api_.GetParams, nullptr);
    EXPECT_NE(api_.SetParams, nullptr);
    EXPECT_NE(api_.ReInitialize, nullptr);
}

TEST_F(OndavixDll, HostWrittenInCCreatesBindsAndFreesAView) {
    char report[512];
    EXPECT_TRUE(OndavixCHostRun(kDllPath.c_str(), report, sizeof report)) << report;
}

TEST_F(OndavixDll, HostWrittenInCReadsAndSetsTheOptionsRecord) {
    char report[512];
    EXPECT_TRUE(OndavixCOptionsHostRun(kDllPath.c_str(), report, sizeof report)) << report;
}

TEST_F(OndavixDll, RefusesNullAndUnknownHandles) {
    HostWindow host(300, 200);
    t_Tavorin_Params p{};
    EXPECT_EQ(api_.Create(nullptr), nullptr);
    t_Tavorin_CreateParams noWindow{};
    EXPECT_EQ(api_.Create(&noWindow), nullptr);

    t_Tavorin_Display view = CreateView(host.Handle());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(api_.GetParams(view, nullptr), 0);
    EXPECT_EQ(api_.SetParams(view, nullptr), 0);
    EXPECT_EQ(api_.ReAlign(view, nullptr), 0);

    int notAView = 0;
    for (t_Tavorin_Display bad : {static_cast<t_Tavorin_Display>(nullptr), static_cast<t_Tavorin_Display>(&notAView)}) {
        EXPECT_EQ(api_.Free(bad), 0);
        EXPECT_EQ(api_.SetChannel(bad, 5, -1), 0);
        EXPECT_EQ(api_.GetChannel(bad), 0u);
        EXPECT_EQ(api_.ReAlign(bad, host.Handle()), 0);
        EXPECT_EQ(api_.GetParams(bad, &p), 0);
        EXPECT_EQ(api_.SetParams(bad, &p), 0);
        EXPECT_EQ(api_.ReInitialize(bad), 0);
        t_Tavorin_SpectrumPoint point{};
        EXPECT_EQ(api_.GetSpectrum(bad, &point, 1), 0);
        EXPECT_EQ(api_.GetSpectrum(bad, nullptr, 0), 0);
    }
    EXPECT_EQ(api_.Free(view), -1);
    EXPECT_EQ(api_.Free(view), 0) << "a freed handle must be refused";
    EXPECT_EQ(api_.GetChannel(view), 0u);
    EXPECT_EQ(api_.GetSpectrum(view, nullptr, 0), 0);
}

TEST_F(OndavixDll, ReportsTheDefaultsAfterCreate) {
    HostWindow host(300, 200);
    t_Tavorin_Display view = CreateView(host.Handle());
    ASSERT_NE(view, nullptr);
    const t_Tavorin_Params p = Params(view);
    EXPECT_NE(p.Device, nullptr);
    EXPECT_NE(p.DeviceContext, nullptr);
    EXPECT_EQ(p.GFXZoom, 1.0);
    EXPECT_EQ(p.GFXScroll, 0.0);
    EXPECT_EQ(p.GFXAmplitude, 1.0);
    EXPECT_EQ(p.ShowText, -1);
    EXPECT_EQ(p.FontSize, 8);
    EXPECT_EQ(p.FontColor, 0x00FFFFFFu);
    EXPECT_EQ(p.ShowGridLines, -1);
    EXPECT_EQ(p.GradientGrid, 0);
    EXPECT_EQ(p.SpectrumBackColor, 0u);
    EXPECT_EQ(p.CustomSampleRate, 0);
    EXPECT_EQ(p.OnNeedFFTData, nullptr);
    EXPECT_EQ(p.PanelColor, 0u);
    EXPECT_EQ(p.BackgroundColorText, 0u);
    EXPECT_EQ(p.GridColor, 0x33333333u);
    EXPECT_EQ(p.SpectrumColor, 0u);
    EXPECT_EQ(p.BorderStyle, 0);
    EXPECT_EQ(p.BASSFFTFlag, 0x80000004u);
    EXPECT_EQ(api_.Free(view), -1);
}

TEST_F(OndavixDll, SetParamsAppliesInOrderAndKeepsWhatItMayIgnore) {
    HostWindow host(300, 200);
    t_Tavorin_Display view = CreateView(host.Handle());
    ASSERT_NE(view, nullptr);

    t_Tavorin_Params p = Params(view);
    p.Device = reinterpret_cast<void*>(0x1234); // never read
    p.ShowText = 1;
    p.FontSize = 0;
    p.BorderStyle = 5;
    p.BASSFFTFlag = 0;
    p.SpectrumColor = 0x101;
    EXPECT_EQ(api_.SetParams(view, &p), -1);
    t_Tavorin_Params back = Params(view);
    EXPECT_EQ(back.ShowText, -1);
    EXPECT_EQ(back.FontSize, 8);
    EXPECT_EQ(back.BorderStyle, 0);
    EXPECT_EQ(back.BASSFFTFlag, 0x80000004u);
    EXPECT_EQ(back.SpectrumColor, 1u);
    EXPECT_NE(back.Device, reinterpret_cast<void*>(0x1234));

    p = Params(view);
    p.GFXZoom = 2.0;
    p.GFXScroll = 0.5;
    p.GFXAmplitude = 3.0;
    p.GridColor = 0x80FF8000u;
    p.BorderStyle = 1;
    p.BASSFFTFlag = 0x12345;
    EXPECT_EQ(api_.SetParams(view, &p), 0);
    back = Params(view);
    EXPECT_EQ(back.GFXZoom, 2.0);
    EXPECT_EQ(back.GFXScroll, 0.5);
    EXPECT_EQ(back.GFXAmplitude, 3.0);
    EXPECT_EQ(back.GridColor, 0x80FF8000u);
    EXPECT_EQ(back.BorderStyle, 1);
    EXPECT_EQ(back.BASSFFTFlag, 0x80000004u);

    p = Params(view);
    p.BASSFFTFlag = 0x80000007u;
    EXPECT_EQ(api_.SetParams(view, &p), -1);
    EXPECT_EQ(Params(view).BASSFFTFlag, 0x80000007u);
    EXPECT_EQ(api_.Free(view), -1);
}

TEST_F(OndavixDll, LaysOutPanelAndCaptionsAroundTheGrid) {
    HostWindow host(400, 300);
    t_Tavorin_Display view = CreateView(host.Handle());
    ASSERT_NE(view, nullptr);
    const HWND viewWindow = ViewWindow(host.Handle());
    ASSERT_NE(viewWindow, nullptr);

    const HWND inner = FindWindowExW(viewWindow, nullptr, L"TPanelSpectrum", nullptr);
    ASSERT_NE(inner, nullptr);
    const RECT r = RectInParent(inner);
    EXPECT_EQ(r.left, 56);
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.right - r.left, 343);
    EXPECT_EQ(r.bottom - r.top, 280);

    const auto labels = Labels(viewWindow);
    ASSERT_EQ(labels.size(), 11u);
    std::vector<std::string> levelTexts;
    for (HWND label : labels) {
        EXPECT_TRUE(IsWindowVisible(label));
        const RECT lr = RectInParent(label);
        if (lr.left == 3) levelTexts.push_back(WindowText(label));
    }
    std::sort(levelTexts.begin(), levelTexts.end());
    EXPECT_EQ(levelTexts, (std::vector<std::string>{"  0 dB", "-20 dB", "-40 dB", "-60 dB", "-75 dB"}));
    EXPECT_EQ(FrequencyTexts(viewWindow, 281),
              (std::vector<std::string>{"1 KHz", "3 KHz", "6 KHz", "12 KHz", "18 KHz", "24 KHz"}));

    // Captions follow the rate and zoom at once.
    t_Tavorin_Params p = Params(view);
    p.CustomSampleRate = 44100;
    EXPECT_EQ(api_.SetParams(view, &p), -1);
    EXPECT_EQ(FrequencyTexts(viewWindow, 281),
              (std::vector<std::string>{"918 Hz", "2.75 KHz", "5.5 KHz", "11 KHz", "16.5 KHz", "22 KHz"}));
    p.CustomSampleRate = 48000;
    p.GFXZoom = 2.0;
    EXPECT_EQ(api_.SetParams(view, &p), -1);
    const auto zoomed = FrequencyTexts(viewWindow, 281);
    ASSERT_EQ(zoomed.size(), 6u);
    EXPECT_EQ(zoomed.front(), "500 Hz");
    EXPECT_EQ(zoomed.back(), "12 KHz");
    EXPECT_EQ(api_.Free(view), -1);
}

// A callback that tries to free the view it is drawing for.
t_Tavorin_Free g_freeFromCallback = nullptr;
std::atomic<int> g_freeResult{1};

std::int32_t ONDAVIX_CALL FreeItselfFrame(t_Tavorin_Display display, float*, std::int32_t) {
    if (g_freeResult == 1) g_freeResult = g_freeFromCallback(display);
    return 0;
}

TEST_F(OndavixDll, RefusesToFreeAViewFromItsOwnFrame) {
    HostWindow host(300, 200);
    t_Tavorin_Display view = CreateView(host.Handle());
    ASSERT_NE(view, nullptr);
    g_freeFromCallback = api_.Free;
    g_freeResult = 1;
    t_Tavorin_Params p = Params(view);
    p.OnNeedFFTData = FreeItselfFrame;
    ASSERT_EQ(api_.SetParams(view, &p), -1);
    EXPECT_TRUE(PumpUntil([] { return g_freeResult != 1; }, 20s));
    EXPECT_EQ(g_freeResult, 0);
    EXPECT_EQ(api_.Free(view), -1) << "the view is still the host's to free";
}

// The callback also runs once on the host's thread while the view initialises (inside Tavorin_Create,
// Tavorin_ReInitialize, Tavorin_ReAlign): freeing or rebuilding the view from there is refused too.
t_Tavorin_Free g_initFree = nullptr;
t_Tavorin_ReInitialize g_initReInitialize = nullptr;
DWORD g_hostThread = 0;
std::atomic<int> g_initCalls{0};
int32_t g_initFreeResult = 1;
int32_t g_initReInitializeResult = 1;

int32_t ONDAVIX_CALL RebuildDuringInitialisation(t_Tavorin_Display display, float*, int32_t) {
    if (GetCurrentThreadId() != g_hostThread || g_initCalls++ > 0) return 0;
    g_initReInitializeResult = g_initReInitialize(display);
    g_initFreeResult = g_initFree(display);
    return 0;
}

TEST_F(OndavixDll, RefusesToFreeOrRebuildAViewFromItsCallbackDuringInitialisation) {
    HostWindow host(300, 200);
    t_Tavorin_Display view = CreateView(host.Handle());
    ASSERT_NE(view, nullptr);
    g_initFree = api_.Free;
    g_initReInitialize = api_.ReInitialize;
    g_hostThread = GetCurrentThreadId();
    g_initCalls = 0;
    t_Tavorin_Params p = Params(view);
    p.OnNeedFFTData = RebuildDuringInitialisation;
    ASSERT_EQ(api_.SetParams(view, &p), -1);

    EXPECT_EQ(api_.ReInitialize(view), -1);

    EXPECT_EQ(g_initCalls.load(), 1) << "the callback did not run during the initialisation";
    EXPECT_EQ(g_initReInitializeResult, 0);
    EXPECT_EQ(g_initFreeResult, 0);
    EXPECT_NE(Params(view).Device, nullptr);
    EXPECT_EQ(api_.Free(view), -1) << "the view is still the host's to free";
}

// A callback that sends a message to a window of the host's thread (a status label, say) waits for
// that thread. A host thread waiting for the view's frame meanwhile must take the message, or
// neither goes on.
HWND g_hostLabel = nullptr;
std::atomic<bool> g_sendArmed{false};
std::atomic<int> g_sendEntered{0};
std::atomic<int> g_sendResult{-1}; // SendMessageTimeout's result: 0 when the host thread never took it

int32_t ONDAVIX_CALL SetHostLabelFrame(t_Tavorin_Display, float*, int32_t) {
    if (!g_sendArmed.load() || g_sendEntered++ > 0) return 0;
    Sleep(300); // the host thread is stopping the view by now
    DWORD_PTR ignored = 0;
    g_sendResult = SendMessageTimeoutW(g_hostLabel, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"frame"), SMTO_NORMAL,
                                       10000, &ignored) != 0;
    return 0;
}

// Each host call that waits for the frame in progress (stopping the view, or changing what it
// draws) takes the frame's message meanwhile.
TEST_F(OndavixDll, CallsThatWaitForTheFrameDeliverAMessageItSendsToTheHostThread) {
    struct HostCall {
        const char* name;
        std::function<int32_t(OndavixExports&, t_Tavorin_Display, HWND)> call;
        bool frees;
    };
    const HostCall calls[] = {
        {"Free", [](OndavixExports& api, t_Tavorin_Display view, HWND) { return api.Free(view); }, true},
        {"SetParams with a new FFT size",
         [this](OndavixExports& api, t_Tavorin_Display view, HWND) {
             t_Tavorin_Params p = Params(view);
             p.BASSFFTFlag = 0x80000005u; // FFT 8192
             return api.SetParams(view, &p);
         },
         false},
        {"ReInitialize", [](OndavixExports& api, t_Tavorin_Display view, HWND) { return api.ReInitialize(view); },
         false},
        {"ReAlign", [](OndavixExports& api, t_Tavorin_Display view, HWND host) { return api.ReAlign(view, host); },
         false},
    };
    for (const HostCall& c : calls) {
        SCOPED_TRACE(c.name);
        HostWindow host(300, 200);
        g_hostLabel =
            CreateWindowExW(0, L"STATIC", L"idle", WS_CHILD, 0, 0, 10, 10, host.Handle(), nullptr, nullptr, nullptr);
        ASSERT_NE(g_hostLabel, nullptr);
        t_Tavorin_Display view = CreateView(host.Handle());
        ASSERT_NE(view, nullptr);
        g_sendArmed = false;
        g_sendEntered = 0;
        g_sendResult = -1;
        t_Tavorin_Params p = Params(view);
        p.OnNeedFFTData = SetHostLabelFrame;
        ASSERT_EQ(api_.SetParams(view, &p), -1);
        g_sendArmed = true;
        ASSERT_TRUE(PumpUntil([] { return g_sendEntered.load() > 0; }, 20s));

        EXPECT_EQ(c.call(api_, view, host.Handle()), -1);

        // The call may have returned before the frame sent its message; the frame ends either way.
        ASSERT_TRUE(PumpUntil([] { return g_sendResult.load() >= 0; }, 20s));
        EXPECT_EQ(g_sendResult.load(), 1) << "the host thread did not take the frame's message while it waited";
        EXPECT_EQ(WindowText(g_hostLabel), "frame");
        g_sendArmed = false;
        if (!c.frees) {
            EXPECT_EQ(api_.Free(view), -1);
        }
        DestroyWindow(g_hostLabel);
    }
}

TEST_F(OndavixDll, ReAlignFollowsTheHostAndReInitializeRebuilds) {
    HostWindow host(300, 200);
    t_Tavorin_Display view = CreateView(host.Handle());
    ASSERT_NE(view, nullptr);
    host.Resize(500, 260);
    EXPECT_EQ(api_.ReAlign(view, host.Handle()), -1);
    PumpMessages();
    const RECT r = RectInParent(ViewWindow(host.Handle()));
    EXPECT_EQ(r.right - r.left, 500);
    EXPECT_EQ(r.bottom - r.top, 260);
    EXPECT_NE(Params(view).Device, nullptr);
    EXPECT_EQ(api_.ReInitialize(view), -1);
    EXPECT_NE(Params(view).Device, nullptr);
    EXPECT_EQ(api_.Free(view), -1);
}

} // namespace
