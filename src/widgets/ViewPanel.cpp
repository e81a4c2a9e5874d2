#include "widgets/ViewPanel.h"

#include <utility>

#include "widgets/InputForwarding.h"

namespace ondavix {

namespace {

// Private to the view's own window class.
constexpr UINT kRendererLostMessage = WM_USER + 1;
constexpr UINT kRelayoutMessage = WM_USER + 2;
// Sent to child windows after their top-level window's DPI changed (our own declaration).
constexpr UINT kDpiChangedAfterParent = 0x02E3;

} // namespace

ViewPanel::ViewPanel(HWND parent, IViewWindowEvents& events) : Panel(0, true, FontSpec{}), events_(events)
{
    CreateHandle(WindowClassKind::View, WS_CHILD | WS_CLIPCHILDREN, parent, Bounds{}, L"");
    postTarget_ = Handle();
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

ViewPanel::~ViewPanel() { postTarget_ = nullptr; }

void ViewPanel::PostRendererLost() noexcept
{
    // A window already destroyed takes no message, and its view has nothing left to rebuild.
    if (HWND target = postTarget_.load())
        PostMessageW(target, kRendererLostMessage, 0, 0);
}

void ViewPanel::PostRelayout() noexcept
{
    if (HWND target = postTarget_.load())
        PostMessageW(target, kRelayoutMessage, 0, 0);
}

LRESULT ViewPanel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kRendererLostMessage) {
        try {
            events_.HandleRendererLost();
        } catch (...) {
            // Posted, so nobody waits for the result; the view stays as the handler left it.
        }
        return 0;
    }
    if (message == kDpiChangedAfterParent) {
        // The view rebuilds its captions from its message loop, not inside the host's own
        // handling of the DPI change, which may be moving and sizing windows meanwhile.
        PostRelayout();
        return Panel::HandleMessage(message, wParam, lParam);
    }
    if (message == kRelayoutMessage) {
        try {
            events_.HandleRelayout();
        } catch (...) {
            // Posted, so nobody waits for the result; the next layout measures the captions again.
        }
        return 0;
    }
    if (message == WM_DESTROY) {
        postTarget_ = nullptr;
        try {
            events_.HandleWindowsDestroyed();
        } catch (...) {
            // The windows go whatever failed: nobody is there to take the error.
        }
        return Panel::HandleMessage(message, wParam, lParam);
    }
    if (message == WM_PAINT || message == WM_WINDOWPOSCHANGED || message == WM_SHOWWINDOW)
        events_.HandleVisibilityMayHaveChanged();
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
