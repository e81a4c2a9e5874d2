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
    // Created hidden at 0, 0 with an empty caption and the default font at the screen's DPI.
    explicit Label(HWND parent);

    std::string Text() const;
    void SetText(const std::string& text);
    // The font at `dpi` pixels an inch (see WindowDpi); the label sizes itself to its text again.
    void SetFont(const FontSpec& font, int dpi);
    int Dpi() const { return dpi_; }
    const FontSpec& Font() const { return font_; }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void SizeToText();
    void Paint(HDC target);

    FontSpec font_;
    int dpi_;
    SharedFont gdiFont_;
};

} // namespace ondavix
