#pragma once
// Window colours carry either a plain 0x00BBGGRR value or a system colour constant 0xFF0000nn
// that has to be looked up when painting, so that a theme change is followed.
#include <windows.h>

#include "view/ViewWindows.h"

namespace ondavix {

inline constexpr WindowColor kSystemColorFlag = 0xFF000000u;

COLORREF ResolveWindowColor(WindowColor color);

} // namespace ondavix
