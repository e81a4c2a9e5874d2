#pragma once
// Where the line's model x appears across the inner panel, and back: the line's plane (z = -0.01)
// seen through the frame's transforms (FrameTransforms.h). Pixels count from the panel's left edge;
// pixel p covers [p, p + 1).
namespace ondavix {

double LinePixelAtModelX(double modelX, double zoom, double scroll, int panelWidth);
double LineModelXAtPixel(double pixel, double zoom, double scroll, int panelWidth);

} // namespace ondavix
