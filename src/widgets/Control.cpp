#include "widgets/Control.h"

#include <algorithm>
#include <vector>

#include "base/FloatingPointExceptionsMasked.h"
#include "base/OndavixError.h"
#include "widgets/Utf16.h"

namespace ondavix {

LRESULT CALLBACK ControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The messages come on the host's thread, with the host's floating-point exceptions.
    const FloatingPointExceptionsMasked masked;
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* control = static_cast<Control*>(create->lpCreateParams);
        if (control) {
            control->window_ = window;
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
        }
    }
    auto* control = reinterpret_cast<Control*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!control)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        control->window_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // No exception may unwind through the window system's frames.
    try {
        return control->HandleMessage(message, wParam, lParam);
    } catch (...) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

Control::~Control()
{
    if (!window_ || DestroyWindow(window_))
        return;
    // Only the owning thread may destroy a window. From any other thread, cut the window off from
    // this object, which is going away, and let the owner's message loop close it.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    PostMessageW(window_, WM_CLOSE, 0, 0);
}

HWND Control::Handle() const
{
    if (!window_)
        throw OndavixError("Error: The window no longer exists.");
    return window_;
}

void Control::CreateHandle(WindowClassKind kind, DWORD style, HWND parent, const Bounds& bounds,
                           const std::wstring& text)
{
    EnsureWindowClassesRegistered();
    HWND created = CreateWindowExW(0, WindowClassName(kind), text.c_str(), style, bounds.left, bounds.top,
                                   std::max(bounds.width, 0), std::max(bounds.height, 0), parent, nullptr,
                                   ModuleInstance(), this);
    if (!created) {
        window_ = nullptr;
        throw OndavixError("Error: Creating window " + NarrowToUtf8(WindowClassName(kind)) + " failed.");
    }
    window_ = created;
}

Bounds Control::BoundsInParent() const
{
    HWND window = Handle();
    RECT rect{};
    if (!GetWindowRect(window, &rect))
        throw OndavixError("Error: Reading window bounds failed.");
    HWND parent = GetParent(window);
    // MapWindowPoints returns 0 both on failure and for a zero offset: clear the error to tell.
    SetLastError(ERROR_SUCCESS);
    if (!MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2) && GetLastError() != ERROR_SUCCESS)
        throw OndavixError("Error: Reading window bounds failed.");
    return Bounds{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

void Control::SetBoundsInParent(const Bounds& bounds)
{
    if (!SetWindowPos(Handle(), nullptr, bounds.left, bounds.top, std::max(bounds.width, 0),
                      std::max(bounds.height, 0), SWP_NOZORDER | SWP_NOACTIVATE))
        throw OndavixError("Error: Setting window bounds failed.");
}

bool Control::Visible() const
{
    return (GetWindowLongPtrW(Handle(), GWL_STYLE) & WS_VISIBLE) != 0;
}

void Control::SetVisible(bool visible)
{
    // ShowWindow reports the previous state, not success; nothing to check.
    ShowWindow(Handle(), visible ? SW_SHOWNA : SW_HIDE);
}

void Control::SetFillsParent(bool fills)
{
    fillsParent_ = fills;
    if (fills)
        if (Control* parent = FromHandle(GetParent(Handle())))
            parent->RealignChildren();
}

void Control::RealignChildren()
{
    const RECT area = AlignmentArea();
    for (HWND child = GetWindow(Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        Control* control = FromHandle(child);
        if (control && control->FillsParent())
            control->SetBoundsInParent(Bounds{area.left, area.top, area.right - area.left, area.bottom - area.top});
    }
}

std::wstring Control::WindowText() const
{
    HWND window = Handle();
    const int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return {};
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1);
    const int copied = GetWindowTextW(window, buffer.data(), length + 1);
    return std::wstring(buffer.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

Control* Control::FromHandle(HWND window) noexcept
{
    if (!window || !IsWindow(window))
        return nullptr;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId())
        return nullptr;
    // The class procedure stays ours even when someone subclasses the window.
    if (reinterpret_cast<WNDPROC>(GetClassLongPtrW(window, GCLP_WNDPROC)) != ControlWindowProc)
        return nullptr;
    return reinterpret_cast<Control*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT Control::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE)
        RealignChildren();
    return DefaultHandling(message, wParam, lParam);
}

RECT Control::AlignmentArea() const
{
    RECT client{};
    if (!GetClientRect(Handle(), &client))
        throw OndavixError("Error: Reading client area failed.");
    return client;
}

LRESULT Control::DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window_, message, wParam, lParam);
}

void Control::InvalidateWithChildren()
{
    if (window_)
        RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

} // namespace ondavix
