#pragma once
// The view's windows on Win32: the view panel as a hidden child of the host's window, the inner
// panel filling it, the placeholder image filling the inner panel and eleven hidden caption labels.
#include <memory>
#include <windows.h>

#include "view/ViewWindows.h"

namespace ondavix {

// `events` must outlive the result. Throws OndavixError when `parent` is not a window or a window
// cannot be created. Size changes are reported to `events` once this has returned.
std::unique_ptr<IViewWindows> CreateViewWindows(HWND parent, IViewWindowEvents& events);

} // namespace ondavix
