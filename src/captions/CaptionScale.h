#pragma once
// The caption sizes at a window's resolution. A point is 1/72 inch; the caption layout's margins
// were drawn for 96 pixels an inch, where they are the font size in points taken as pixels. A
// resolution that is not positive or beyond any screen's counts as 96.
namespace ondavix {

constexpr int kDefaultDpi = 96;

// dpi itself when it is one a screen can have (1..9600), else kDefaultDpi.
int UsableDpi(int dpi);

// The character height in pixels of a font of `points` at `dpi`: points * dpi / 72, rounded to
// the nearest pixel, halves away from zero. Saturates at the int range.
int CaptionFontPixels(int points, int dpi);

// The unit of the caption layout's margins (see PanelLayout): points * dpi / 96, rounded the same
// way; at 96 DPI the size in points itself.
int CaptionLayoutUnit(int points, int dpi);

} // namespace ondavix
