#include "widgets/WindowDpi.h"

#include "widgets/GdiHandles.h"

namespace ondavix {

namespace {

// user32's DPI functions, looked up once: older systems do not have them. Our own declarations.
using DpiAwarenessContext = HANDLE;
using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using GetWindowDpiAwarenessContextFunction = DpiAwarenessContext(WINAPI*)(HWND);
using GetAwarenessFromDpiAwarenessContextFunction = int(WINAPI*)(DpiAwarenessContext);

// DPI_AWARENESS_PER_MONITOR_AWARE: per-monitor, version 1 or 2 alike.
constexpr int kPerMonitorAware = 2;

struct DpiFunctions {
    GetDpiForWindowFunction dpiForWindow = nullptr;
    GetWindowDpiAwarenessContextFunction windowContext = nullptr;
    GetAwarenessFromDpiAwarenessContextFunction awareness = nullptr;

    DpiFunctions()
    {
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        if (!user32)
            return;
        dpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
            reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
        windowContext = reinterpret_cast<GetWindowDpiAwarenessContextFunction>(
            reinterpret_cast<void*>(GetProcAddress(user32, "GetWindowDpiAwarenessContext")));
        awareness = reinterpret_cast<GetAwarenessFromDpiAwarenessContextFunction>(
            reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
    }

    bool Complete() const { return dpiForWindow && windowContext && awareness; }
};

const DpiFunctions& Functions()
{
    static const DpiFunctions functions;
    return functions;
}

} // namespace

int ScreenDpi()
{
    ScopedWindowDc screen(nullptr);
    const int dpi = screen.get() ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 0;
    return dpi > 0 ? dpi : 96;
}

int WindowDpi(HWND window)
{
    const DpiFunctions& functions = Functions();
    // Unaware and system-aware hosts keep the screen's DPI, as they always had.
    if (!window || !functions.Complete())
        return ScreenDpi();
    const DpiAwarenessContext context = functions.windowContext(window);
    if (!context || functions.awareness(context) != kPerMonitorAware)
        return ScreenDpi();
    const UINT dpi = functions.dpiForWindow(window);
    return dpi > 0 ? static_cast<int>(dpi) : ScreenDpi();
}

} // namespace ondavix
