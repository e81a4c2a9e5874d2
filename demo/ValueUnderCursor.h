#pragma once
// Which point of the spectrum line the mouse is over. The view is made of the library's own
// child windows, so the host window never hears of the mouse moving over it: the form asks
// here on a timer instead.
#include "ondavix/OndavixBinding.h"

#include <windows.h>

#include <optional>

namespace quellmoor {

struct LineValue {
    double frequencyHz;
    double levelDb;
};

// The line value shown at a screen point, when the point shows the view of `host` (the window
// the view was created in) and not something covering it; nothing without a view, with a
// library that cannot tell, or off the line.
std::optional<LineValue> LineValueAtScreenPoint(t_Tavorin_Display view, HWND host, POINT screenPoint);

} // namespace quellmoor
