#pragma once
// A flat or sunken panel: a colour, an optional lowered one-pixel bevel and its window text as a
// caption centred inside the frame. Painting goes through a back buffer so that the frequent
// repaints while the view is resized do not flicker. Filling children cover the area inside the
// bevel.
#include "widgets/Control.h"
#include "widgets/FontFactory.h"
#include "widgets/GdiHandles.h"

namespace ondavix {

class Panel : public Control {
public:
    WindowColor Color() const { return color_; }
    void SetColor(WindowColor color);
    bool BevelLowered() const { return bevelLowered_; }
    void SetBevelLowered(bool lowered);
    void SetFont(const FontSpec& font);

    static constexpr int kBevelWidth = 1;

protected:
    Panel(WindowColor color, bool bevelLowered, const FontSpec& font);

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    RECT AlignmentArea() const override;

private:
    void Paint(HDC target);

    WindowColor color_;
    bool bevelLowered_;
    FontSpec font_;
    SharedFont gdiFont_;
};

} // namespace ondavix
