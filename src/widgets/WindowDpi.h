#pragma once
// The one answer to "at how many pixels an inch does this window draw".
#include <windows.h>

namespace ondavix {

// The screen's pixels an inch as GDI reports them to this process (96 when unknown): what a
// window of a host that is not per-monitor DPI aware draws at.
int ScreenDpi();

// The resolution of `window`: in a host that is per-monitor DPI aware, the DPI of the monitor the
// window is on (GetDpiForWindow, Windows 10 1607 and later); otherwise, and on systems without
// those functions, ScreenDpi(). The library never changes the process's DPI awareness.
int WindowDpi(HWND window);

} // namespace ondavix
