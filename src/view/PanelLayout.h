#pragma once
// Layout of the inner render panel and the caption labels' starting places while captions are
// shown: a left margin of 7 font sizes for the level captions, 2.5 font sizes below the panel for
// the frequency captions. All in pixels of the view's client area. The font size here is the
// caption layout unit (CaptionLayoutUnit): the size in points at 96 DPI, scaled to the window's DPI.
namespace ondavix {

struct PanelLayout {
    int innerLeft, innerTop, innerWidth, innerHeight;
    int levelLabelLeft, levelLabelTop;
    int freqLabelLeft, freqLabelTop;
};

// Width and height come out unclamped (zero or negative for a view smaller than the margins);
// the window layer decides what such a panel does. Results beyond the int range saturate.
PanelLayout ComputeCaptionLayout(int viewWidth, int viewHeight, int fontSize);

} // namespace ondavix
