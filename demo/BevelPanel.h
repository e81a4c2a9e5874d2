#pragma once
// A plain panel: button-face background, a lowered one-pixel bevel and a centred caption,
// like the host panel a view is shown in. It tells its parent about every size change with
// kPanelResizedMessage (wParam: the panel's control id, lParam: the panel's window).
#include <windows.h>

namespace quellmoor {

inline constexpr UINT kPanelResizedMessage = WM_APP + 1;

// Registers the window class once per process; false when that failed.
bool RegisterBevelPanelClass(HINSTANCE instance);

// Creates a panel child window; null on failure (GetLastError tells why).
HWND CreateBevelPanel(HINSTANCE instance, HWND parent, int controlId, const wchar_t* caption,
                      int left, int top, int width, int height);

} // namespace quellmoor
