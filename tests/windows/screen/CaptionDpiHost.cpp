// A host of the built Ondavix.dll that reports its captions: the DPI its window draws at, and every
// caption label's place and size in the view. With --per-monitor it declares itself per-monitor DPI
// aware (version 2) before it makes a window, as a host that scales itself does; without it, it is
// unaware of DPI. It checks what holds at any DPI and prints the figures for caption-dpi-run, which
// compares the runs at 96 and 144 DPI. Exit code 0 when every check passed.
//
//   ondavix_caption_dpi_host [--per-monitor] [--hold SECONDS]
#include <windows.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "HostWindow.h"
#include "OndavixLibrary.h"

namespace {

using namespace std::chrono_literals;

// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2; our own declaration.
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
constexpr int kCaptionPoints = 8; // the view's documented default caption font size

bool DeclarePerMonitorAware() {
    using Function = BOOL(WINAPI*)(HANDLE);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    auto set = user32 ? reinterpret_cast<Function>(
                            reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")))
                      : nullptr;
    return set && set(kPerMonitorAwareV2);
}

int DpiOf(HWND window) {
    using Function = UINT(WINAPI*)(HWND);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    auto get = user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")))
                      : nullptr;
    return get ? static_cast<int>(get(window)) : 0;
}

int ScreenLogPixels() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

} // namespace

int main(int argc, char** argv) {
    bool perMonitor = false;
    int holdSeconds = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--per-monitor") == 0) perMonitor = true;
        else if (std::strcmp(argv[i], "--hold") == 0 && i + 1 < argc) holdSeconds = std::atoi(argv[++i]);
    }
    int failures = 0;
    auto check = [&failures](bool ok, const char* what) {
        if (!ok) ++failures;
        std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    };
    if (perMonitor) check(DeclarePerMonitorAware(), "the host is per-monitor DPI aware");

    using namespace ondavix::test;
    OndavixLibrary library(DistOndavixPath());
    if (!library.Loaded() || !library.Complete()) {
        std::printf("FAILED: cannot load Ondavix.dll\n");
        return 1;
    }
    HostWindow host(640, 400);
    t_Tavorin_CreateParams params{};
    params.ParentWindow = host.Handle();
    params.Antialiasing = 4;
    t_Tavorin_Display view = library.Api().Create(&params);
    check(view != nullptr, "the view is created");
    if (!view) return 1;
    PumpUntil([] { return false; }, 500ms);

    HWND viewWindow = FindWindowExW(host.Handle(), nullptr, L"TTavorin", nullptr);
    RECT client{};
    GetClientRect(viewWindow, &client);
    const int windowDpi = DpiOf(viewWindow);
    const int screenDpi = ScreenLogPixels();
    std::printf("screen_dpi %d\nwindow_dpi %d\nview %ld %ld\n", screenDpi, windowDpi, client.right, client.bottom);
    // The DPI the captions are meant for: the window's in a per-monitor aware host, the screen's as
    // the process sees it otherwise.
    const int dpi = perMonitor && windowDpi > 0 ? windowDpi : screenDpi;

    // A label is as high as a line of its font: at least the character height a point size means
    // (points * dpi / 72, a point being 1/72 inch), at most twice that with the font's leading.
    const double characterHeight = kCaptionPoints * dpi / 72.0;
    int labels = 0;
    for (HWND label = FindWindowExW(viewWindow, nullptr, L"TLabel", nullptr); label;
         label = FindWindowExW(viewWindow, label, L"TLabel", nullptr), ++labels) {
        RECT r{};
        GetWindowRect(label, &r);
        MapWindowPoints(HWND_DESKTOP, viewWindow, reinterpret_cast<POINT*>(&r), 2);
        const bool visible = IsWindowVisible(label) != FALSE;
        const int height = r.bottom - r.top;
        wchar_t text[64] = {};
        GetWindowTextW(label, text, 64);
        std::printf("label %d %ld %ld %ld %d visible %d text %ls\n", labels, r.left, r.top, r.right - r.left, height,
                    visible ? 1 : 0, text);
        check(height >= std::floor(characterHeight) && height <= 2.0 * characterHeight,
              "a label is one line of its font at the DPI");
        if (visible)
            check(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom,
                  "a shown label lies inside the view");
    }
    check(labels == 11, "eleven caption labels");
    if (holdSeconds > 0) PumpUntil([] { return false; }, std::chrono::seconds(holdSeconds));
    library.Api().Free(view);
    std::printf("%s\n", failures == 0 ? "passed" : "failed");
    return failures == 0 ? 0 : 1;
}
