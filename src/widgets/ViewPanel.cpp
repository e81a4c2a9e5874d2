#include "widgets/ViewPanel.h"

#include <utility>

#include "widgets/InputForwarding.h"

namespace ondavix {

ViewPanel::ViewPanel(HWND parent, IViewWindowEvents& events) : Panel(0, true, FontSpec{}), events_(events)
{
    CreateHandle(WindowClassKind::View, WS_CHILD | WS_CLIPCHILDREN, parent, Bounds{}, L"");
    RECT client{};
    if (GetClientRect(Handle(), &client)) {
        lastWidth_ = client.right;
        lastHeight_ = client.bottom;
    }
}

void ViewPanel::StartReportingResizes()
{
    RECT client{};
    if (GetClientRect(Handle(), &client)) {
        lastWidth_ = client.right;
        lastHeight_ = client.bottom;
    }
    reportResizes_ = true;
}

void ViewPanel::SetBoundsReportingErrors(const Bounds& bounds)
{
    resizeError_ = nullptr;
    collectingResizeError_ = true;
    try {
        SetBoundsInParent(bounds);
    } catch (...) {
        collectingResizeError_ = false;
        throw;
    }
    collectingResizeError_ = false;
    if (resizeError_)
        std::rethrow_exception(std::exchange(resizeError_, nullptr));
}

LRESULT ViewPanel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        try {
            events_.HandleWindowsDestroyed();
        } catch (...) {
            // The windows go whatever failed: nobody is there to take the error.
        }
        return Panel::HandleMessage(message, wParam, lParam);
    }
    if (message == WM_SIZE) {
        const LRESULT result = Panel::HandleMessage(message, wParam, lParam);
        HandleSize(LOWORD(lParam), HIWORD(lParam));
        return result;
    }
    if (auto forwarded = ForwardInputMessage(InputReceiver::View, Handle(), message, wParam, lParam))
        return *forwarded;
    return Panel::HandleMessage(message, wParam, lParam);
}

void ViewPanel::HandleSize(int width, int height)
{
    if (width == lastWidth_ && height == lastHeight_)
        return;
    lastWidth_ = width;
    lastHeight_ = height;
    if (!reportResizes_)
        return;
    try {
        events_.HandleResize();
    } catch (...) {
        // Only a caller that moved the window itself can take the failure; a resize by anyone
        // else has nobody to report to.
        if (collectingResizeError_ && !resizeError_)
            resizeError_ = std::current_exception();
    }
}

} // namespace ondavix
