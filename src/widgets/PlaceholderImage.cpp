#include "widgets/PlaceholderImage.h"

#include "widgets/InputForwarding.h"

namespace ondavix {

PlaceholderImage::PlaceholderImage(HWND parent)
{
    CreateHandle(WindowClassKind::Placeholder, WS_CHILD | WS_VISIBLE, parent, Bounds{}, L"");
    SetFillsParent(true);
}

void PlaceholderImage::SetPicture(UniqueBitmap picture)
{
    picture_ = std::move(picture);
    InvalidateWithChildren();
}

LRESULT PlaceholderImage::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (auto forwarded = ForwardInputMessage(InputReceiver::Placeholder, Handle(), message, wParam, lParam))
        return *forwarded;
    if (auto painted = HandlePainting(message, wParam, [this](HDC dc) { Paint(dc); }))
        return *painted;
    return Control::HandleMessage(message, wParam, lParam);
}

void PlaceholderImage::Paint(HDC target)
{
    RECT client{};
    if (!target || !GetClientRect(Handle(), &client))
        return;
    BackBuffer buffer(target, client.right, client.bottom);
    if (!buffer.valid())
        return;
    if (picture_) {
        BITMAP info{};
        UniqueMemoryDc source(CreateCompatibleDC(target));
        if (source && GetObjectW(picture_.get(), sizeof(info), &info)) {
            ScopedSelection selected(source.get(), picture_.get());
            SetStretchBltMode(buffer.dc(), HALFTONE);
            SetBrushOrgEx(buffer.dc(), 0, 0, nullptr);
            StretchBlt(buffer.dc(), 0, 0, client.right, client.bottom, source.get(), 0, 0, info.bmWidth,
                       info.bmHeight, SRCCOPY);
        }
    } else {
        PaintParentThrough(buffer.dc(), client);
    }
    buffer.CopyTo(target);
}

void PlaceholderImage::PaintParentThrough(HDC dc, const RECT& client)
{
    HWND parent = GetParent(Handle());
    if (!Control::FromHandle(parent)) {
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        return;
    }
    // Let the parent paint itself into our buffer, shifted so that its part under us lands at 0, 0.
    const Bounds bounds = BoundsInParent();
    POINT previous{};
    SetViewportOrgEx(dc, -bounds.left, -bounds.top, &previous);
    SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
}

} // namespace ondavix
