#pragma once
// The image ("TSamplePicture") over the inner panel until a renderer exists. It shows its picture
// stretched over its area when it has one; otherwise the panel underneath shows through, caption
// included. Its mouse and key-down messages become the view's input events.
#include "widgets/Control.h"
#include "widgets/GdiHandles.h"

namespace ondavix {

class PlaceholderImage final : public Control {
public:
    // Created visible, filling its parent.
    explicit PlaceholderImage(HWND parent);

    // Takes the bitmap over; an empty one removes the picture.
    void SetPicture(UniqueBitmap picture);
    bool HasPicture() const { return picture_ != nullptr; }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint(HDC target);
    void PaintParentThrough(HDC dc, const RECT& client);

    UniqueBitmap picture_;
};

} // namespace ondavix
