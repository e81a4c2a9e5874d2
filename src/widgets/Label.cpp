#include "widgets/Label.h"

#include "base/OndavixError.h"
#include "widgets/FontFactory.h"
#include "widgets/Panel.h"
#include "widgets/Utf16.h"
#include "widgets/WindowDpi.h"
#include "widgets/WindowColorResolver.h"

namespace ondavix {

Label::Label(HWND parent) : dpi_(ScreenDpi()), gdiFont_(SharedFontFor(font_, dpi_))
{
    CreateHandle(WindowClassKind::Label, WS_CHILD | WS_CLIPSIBLINGS, parent, Bounds{}, L"");
    SizeToText();
}

std::string Label::Text() const
{
    return NarrowToUtf8(WindowText());
}

void Label::SetText(const std::string& text)
{
    const std::wstring wide = WidenUtf8(text);
    // WM_SETTEXT below sizes the label and repaints it.
    if (!SetWindowTextW(Handle(), wide.c_str()))
        throw OndavixError("Error: Setting label text failed.");
}

void Label::SetFont(const FontSpec& font, int dpi)
{
    gdiFont_ = SharedFontFor(font, dpi);
    font_ = font;
    dpi_ = dpi;
    SizeToText();
}

LRESULT Label::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (auto painted = HandlePainting(message, wParam, [this](HDC dc) { Paint(dc); }))
        return *painted;
    switch (message) {
    case WM_SETTEXT: {
        const LRESULT result = DefaultHandling(message, wParam, lParam);
        SizeToText();
        return result;
    }
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(gdiFont_.get());
    case WM_NCHITTEST:
        // Clicks on a caption belong to the panel under it.
        return HTTRANSPARENT;
    default:
        return Control::HandleMessage(message, wParam, lParam);
    }
}

void Label::SizeToText()
{
    HWND window = Handle();
    std::wstring text = WindowText();
    // An empty label keeps the height of a line, measured with one blank.
    if (text.empty())
        text = L" ";
    ScopedWindowDc dc(window);
    if (!dc.get())
        throw OndavixError("Error: Measuring label text failed.");
    SIZE extent{};
    {
        ScopedSelection font(dc.get(), gdiFont_.get());
        if (!GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &extent))
            throw OndavixError("Error: Measuring label text failed.");
    }
    if (!SetWindowPos(window, nullptr, 0, 0, extent.cx, extent.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE))
        throw OndavixError("Error: Sizing label failed.");
    InvalidateRect(window, nullptr, FALSE);
}

void Label::Paint(HDC target)
{
    RECT client{};
    if (!target || !GetClientRect(Handle(), &client))
        return;
    BackBuffer buffer(target, client.right, client.bottom);
    if (!buffer.valid())
        return;
    HDC dc = buffer.dc();
    const auto* panel = dynamic_cast<const Panel*>(Control::FromHandle(GetParent(Handle())));
    SetDCBrushColor(dc, panel ? ResolveWindowColor(panel->Color()) : GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    const std::wstring text = WindowText();
    {
        ScopedSelection font(dc, gdiFont_.get());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ResolveWindowColor(font_.color));
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    }
    buffer.CopyTo(target);
}

} // namespace ondavix
