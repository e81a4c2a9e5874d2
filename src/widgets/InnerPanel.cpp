#include "widgets/InnerPanel.h"

#include "widgets/InputForwarding.h"

namespace ondavix {

InnerPanel::InnerPanel(HWND view, IViewWindowEvents& events, WindowColor color, const std::wstring& caption)
    : Panel(color, false, FontSpec{}), events_(events)
{
    CreateHandle(WindowClassKind::InnerPanel, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, view,
                 Bounds{}, caption);
    SetFillsParent(true);
}

LRESULT InnerPanel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (auto forwarded = ForwardInputMessage(InputReceiver::InnerPanel, Handle(), message, wParam, lParam))
        return *forwarded;
    if (message == WM_PAINT || message == WM_WINDOWPOSCHANGED || message == WM_SHOWWINDOW)
        events_.HandleVisibilityMayHaveChanged();
    if (presenting_ && message == WM_PAINT) {
        ValidateRect(Handle(), nullptr);
        return 0;
    }
    return Panel::HandleMessage(message, wParam, lParam);
}

} // namespace ondavix
