#include "widgets/InputForwarding.h"

#include <windowsx.h>

#include "widgets/ViewPanel.h"

namespace ondavix {

namespace {

InputEvent MouseEvent(InputKind kind, int button, LPARAM lParam)
{
    InputEvent event;
    event.kind = kind;
    event.button = button;
    // Signed: positions left of or above the window (while the mouse is captured elsewhere) are negative.
    event.x = GET_X_LPARAM(lParam);
    event.y = GET_Y_LPARAM(lParam);
    return event;
}

ViewPanel* FindView(InputReceiver receiver, HWND window)
{
    HWND view = window;
    if (receiver == InputReceiver::InnerPanel)
        view = GetParent(window);
    else if (receiver == InputReceiver::Placeholder)
        view = GetParent(GetParent(window));
    return dynamic_cast<ViewPanel*>(Control::FromHandle(view));
}

} // namespace

std::optional<InputEvent> TranslateInputMessage(InputReceiver receiver, UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool child = receiver != InputReceiver::View;
    switch (message) {
    case WM_MOUSEMOVE:
        if (child)
            return MouseEvent(InputKind::MouseMove, 0, lParam);
        break;
    case WM_LBUTTONDOWN:
        if (child)
            return MouseEvent(InputKind::MouseDown, 0, lParam);
        break;
    case WM_LBUTTONUP:
        if (child)
            return MouseEvent(InputKind::MouseUp, 0, lParam);
        break;
    case WM_LBUTTONDBLCLK:
        if (child)
            return MouseEvent(InputKind::DblClick, 0, lParam);
        break;
    case WM_RBUTTONDOWN:
        if (child)
            return MouseEvent(InputKind::MouseDown, 1, lParam);
        break;
    case WM_RBUTTONUP:
        if (child)
            return MouseEvent(InputKind::MouseUp, 1, lParam);
        break;
    case WM_MBUTTONDOWN:
        if (child)
            return MouseEvent(InputKind::MouseDown, 2, lParam);
        break;
    case WM_MOUSEWHEEL: {
        InputEvent event;
        event.kind = InputKind::MouseWheel;
        event.wheelDelta = static_cast<std::int16_t>(GET_WHEEL_DELTA_WPARAM(wParam));
        return event;
    }
    case WM_KEYDOWN:
        if (receiver == InputReceiver::Placeholder) {
            InputEvent event;
            event.kind = InputKind::KeyDown;
            event.charCode = static_cast<std::uint16_t>(LOWORD(wParam));
            return event;
        }
        break;
    default:
        break;
    }
    return std::nullopt;
}

WPARAM ApplyInputEvent(const InputEvent& event, UINT message, WPARAM wParam)
{
    if (message == WM_MOUSEWHEEL && event.kind == InputKind::MouseWheel)
        return MAKEWPARAM(LOWORD(wParam), static_cast<WORD>(event.wheelDelta));
    if (message == WM_KEYDOWN && event.kind == InputKind::KeyDown)
        return static_cast<WPARAM>(event.charCode);
    return wParam;
}

std::optional<LRESULT> ForwardInputMessage(InputReceiver receiver, HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam)
{
    std::optional<InputEvent> event = TranslateInputMessage(receiver, message, wParam, lParam);
    if (!event)
        return std::nullopt;
    ViewPanel* view = FindView(receiver, window);
    if (!view)
        return 0; // not inside a view: nobody to tell, and the message is not ours to pass on
    if (message == WM_MOUSEWHEEL && view->PassingWheelOn()) {
        // The default handling of a child hands the wheel to its parent: the event for this turn
        // of the wheel has been raised already, by the child that received it first.
        return DefWindowProcW(window, message, wParam, lParam);
    }
    bool handled = false;
    try {
        handled = view->Events().ForwardInput(*event);
    } catch (...) {
        handled = false;
    }
    if (!handled)
        return 0;
    const WPARAM passedOn = ApplyInputEvent(*event, message, wParam);
    if (message == WM_MOUSEWHEEL) {
        ViewPanel::WheelPassOn passing(*view);
        return DefWindowProcW(window, message, passedOn, lParam);
    }
    return DefWindowProcW(window, message, passedOn, lParam);
}

} // namespace ondavix
