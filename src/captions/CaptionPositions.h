#pragma once
// Where the caption labels stand along their axis, next to the grid lines as the inner panel shows
// them. All inputs are pixels; the results are a frequency label's Left and a level label's Top in
// the view's client coordinates. Results beyond the int range saturate. A label index out of range
// throws OndavixError "Error: Exception: Rendering text.".
namespace ondavix {

// label 0..5 (FCaptionFreq1..6); panelLeft is the inner panel's Left in the view, clientRight and
// clientWidth its client rectangle's right edge and width, labelWidth the label's width after its
// text has been set. Label 0 ends 2 pixels left of its line, the others are centred on theirs.
int FrequencyCaptionLeft(int label, int panelLeft, int clientRight, int clientWidth, int labelWidth);

// label 0..4 (FCaptionLevel1..5); clientBottom is the inner panel's client height, fontSize the
// view font's size in points scaled to the window's DPI (CaptionLayoutUnit). fixedTexts is true while the amplitude factor is exactly 1: the last
// label then sits a little lower.
int LevelCaptionTop(int label, int clientBottom, int fontSize, bool fixedTexts);

} // namespace ondavix
