#include "widgets/Panel.h"

#include "widgets/FontFactory.h"
#include "widgets/WindowColorResolver.h"
#include "widgets/WindowDpi.h"

namespace ondavix {

namespace {

void FillWithColor(HDC dc, const RECT& rect, COLORREF color)
{
    // The stock DC brush takes any colour without creating a GDI object.
    SetDCBrushColor(dc, color);
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// Sunken frame: shadow along the top and left, highlight along the bottom and right.
void DrawLoweredBevel(HDC dc, const RECT& rect)
{
    const int w = Panel::kBevelWidth;
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    FillWithColor(dc, RECT{rect.left, rect.top, rect.right, rect.top + w}, shadow);
    FillWithColor(dc, RECT{rect.left, rect.top, rect.left + w, rect.bottom}, shadow);
    FillWithColor(dc, RECT{rect.left, rect.bottom - w, rect.right, rect.bottom}, highlight);
    FillWithColor(dc, RECT{rect.right - w, rect.top, rect.right, rect.bottom}, highlight);
}

} // namespace

Panel::Panel(WindowColor color, bool bevelLowered, const FontSpec& font)
    : color_(color), bevelLowered_(bevelLowered), font_(font), gdiFont_(SharedFontFor(font, ScreenDpi()))
{
}

void Panel::SetColor(WindowColor color)
{
    color_ = color;
    // Children that show this panel through (placeholder, labels) repaint too.
    InvalidateWithChildren();
}

void Panel::SetBevelLowered(bool lowered)
{
    if (bevelLowered_ == lowered)
        return;
    bevelLowered_ = lowered;
    RealignChildren();
    InvalidateWithChildren();
}

void Panel::SetFont(const FontSpec& font)
{
    gdiFont_ = SharedFontFor(font, ScreenDpi());
    font_ = font;
    InvalidateWithChildren();
}

RECT Panel::AlignmentArea() const
{
    RECT area = Control::AlignmentArea();
    if (bevelLowered_)
        InflateRect(&area, -kBevelWidth, -kBevelWidth);
    if (area.right < area.left)
        area.right = area.left;
    if (area.bottom < area.top)
        area.bottom = area.top;
    return area;
}

LRESULT Panel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (auto painted = HandlePainting(message, wParam, [this](HDC dc) { Paint(dc); }))
        return *painted;
    return Control::HandleMessage(message, wParam, lParam);
}

void Panel::Paint(HDC target)
{
    RECT client{};
    if (!target || !GetClientRect(Handle(), &client))
        return;
    BackBuffer buffer(target, client.right, client.bottom);
    if (!buffer.valid())
        return;
    HDC dc = buffer.dc();
    FillWithColor(dc, client, ResolveWindowColor(color_));
    if (bevelLowered_)
        DrawLoweredBevel(dc, client);
    const std::wstring caption = WindowText();
    if (!caption.empty()) {
        RECT inside = AlignmentArea();
        ScopedSelection font(dc, gdiFont_.get());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ResolveWindowColor(font_.color));
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &inside,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    buffer.CopyTo(target);
}

} // namespace ondavix
