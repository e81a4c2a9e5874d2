#pragma once
// Base of the view's window components: owns one child window and routes its messages to the
// object. The window goes with the object; if the window system destroys it first (its parent
// went away), the object notices and later calls fail with an error instead of touching a dead
// handle.
#include <optional>
#include <string>
#include <windows.h>

#include "view/ViewWindows.h"
#include "widgets/WindowClasses.h"

namespace ondavix {

LRESULT CALLBACK ControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Throws OndavixError when the window no longer exists.
    HWND Handle() const;
    bool Alive() const { return window_ != nullptr; }

    // Position and size in the parent's client coordinates. Negative sizes become 0.
    Bounds BoundsInParent() const;
    void SetBoundsInParent(const Bounds& bounds);

    // The window's own visibility flag, independent of whether its parents are shown.
    bool Visible() const;
    void SetVisible(bool visible);

    // A filling control always covers its parent's alignment area (see AlignmentArea).
    bool FillsParent() const { return fillsParent_; }
    void SetFillsParent(bool fills);

    // Places every filling child window of this one.
    void RealignChildren();

    std::wstring WindowText() const;

    // The object behind one of our windows, or null for any other window.
    static Control* FromHandle(HWND window) noexcept;

protected:
    Control() = default;

    // Call from the most derived constructor, so that messages sent during creation already
    // reach the complete object.
    void CreateHandle(WindowClassKind kind, DWORD style, HWND parent, const Bounds& bounds, const std::wstring& text);

    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // For controls that draw all of themselves in one paint routine (through a back buffer, so
    // erasing first would only flicker): answers WM_ERASEBKGND, WM_PAINT and WM_PRINTCLIENT.
    template <typename PaintRoutine>
    std::optional<LRESULT> HandlePainting(UINT message, WPARAM wParam, PaintRoutine&& paint)
    {
        switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            if (HDC dc = BeginPaint(Handle(), &ps)) {
                paint(dc);
                EndPaint(Handle(), &ps);
            }
            return 0;
        }
        case WM_PRINTCLIENT:
            paint(reinterpret_cast<HDC>(wParam));
            return 0;
        default:
            return std::nullopt;
        }
    }
    // The area filling children cover, in client coordinates.
    virtual RECT AlignmentArea() const;

    LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam);
    void InvalidateWithChildren();

private:
    friend LRESULT CALLBACK ControlWindowProc(HWND, UINT, WPARAM, LPARAM);
    HWND window_ = nullptr;
    bool fillsParent_ = false;
};

} // namespace ondavix
