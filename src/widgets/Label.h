#pragma once
// A caption label ("TLabel"): its window text is its caption, drawn in its font and font colour
// on the colour of the panel it sits on. It sizes itself to its text and lets the mouse through
// to that panel.
#include <string>

#include "widgets/Control.h"
#include "widgets/FontFactory.h"
#include "widgets/GdiHandles.h"

namespace ondavix {

class Label final : public Control {
public:
    // Created hidden at 0, 0 with an empty caption and the default font.
    explicit Label(HWND parent);

    std::string Text() const;
    void SetText(const std::string& text);
    void SetFont(const FontSpec& font);
    const FontSpec& Font() const { return font_; }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void SizeToText();
    void Paint(HDC target);

    FontSpec font_;
    SharedFont gdiFont_;
};

} // namespace ondavix
