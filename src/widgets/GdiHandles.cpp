#include "widgets/GdiHandles.h"

#include <algorithm>

namespace ondavix {

BackBuffer::BackBuffer(HDC target, int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), dc_(CreateCompatibleDC(target)),
      bitmap_(static_cast<HBITMAP>(CreateCompatibleBitmap(target, width_, height_)))
{
    if (valid())
        previousBitmap_ = SelectObject(dc_.get(), bitmap_.get());
}

BackBuffer::~BackBuffer()
{
    // The bitmap can only be deleted once it is no longer selected.
    if (previousBitmap_ && previousBitmap_ != HGDI_ERROR)
        SelectObject(dc_.get(), previousBitmap_);
}

void BackBuffer::CopyTo(HDC target) const
{
    if (valid())
        BitBlt(target, 0, 0, width_, height_, dc_.get(), 0, 0, SRCCOPY);
}

} // namespace ondavix
