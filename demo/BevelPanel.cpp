#include "BevelPanel.h"

#include <iterator>

namespace quellmoor {

namespace {

constexpr wchar_t kClassName[] = L"QuellmoorPanel";

// The panel draws its caption with the font its parent hands it through WM_SETFONT.
constexpr int kFontSlot = 0;

void Paint(HWND panel)
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(panel, &paint);
    if (dc == nullptr)
        return;
    RECT client{};
    GetClientRect(panel, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &client, BDR_SUNKENOUTER, BF_RECT);

    wchar_t caption[256] = {};
    const int length = GetWindowTextW(panel, caption, static_cast<int>(std::size(caption)));
    if (length > 0) {
        const auto font = reinterpret_cast<HFONT>(GetWindowLongPtrW(panel, kFontSlot));
        HGDIOBJ previousFont = font != nullptr ? SelectObject(dc, font) : nullptr;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        DrawTextW(dc, caption, length, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (previousFont != nullptr)
            SelectObject(dc, previousFont);
    }
    EndPaint(panel, &paint);
}

LRESULT CALLBACK PanelProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return 1; // WM_PAINT fills everything
    case WM_PAINT:
        Paint(panel);
        return 0;
    case WM_SETFONT:
        SetWindowLongPtrW(panel, kFontSlot, static_cast<LONG_PTR>(wParam));
        if (LOWORD(lParam) != 0)
            InvalidateRect(panel, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return GetWindowLongPtrW(panel, kFontSlot);
    case WM_SIZE:
        // The bevel and the centred caption depend on the size.
        InvalidateRect(panel, nullptr, FALSE);
        SendMessageW(GetParent(panel), kPanelResizedMessage,
                     static_cast<WPARAM>(GetDlgCtrlID(panel)), reinterpret_cast<LPARAM>(panel));
        return 0;
    default:
        return DefWindowProcW(panel, message, wParam, lParam);
    }
}

} // namespace

bool RegisterBevelPanelClass(HINSTANCE instance)
{
    WNDCLASSEXW windowClass{};
    if (GetClassInfoExW(instance, kClassName, &windowClass))
        return true;
    windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = PanelProc;
    windowClass.cbWndExtra = sizeof(LONG_PTR);
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass) != 0;
}

HWND CreateBevelPanel(HINSTANCE instance, HWND parent, int controlId, const wchar_t* caption,
                      int left, int top, int width, int height)
{
    // The view lives in the panel as a child window: the panel must not paint over it.
    return CreateWindowExW(0, kClassName, caption, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, left,
                           top, width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)), instance,
                           nullptr);
}

} // namespace quellmoor
