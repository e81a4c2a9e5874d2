#pragma once
// What a host reads off the line last drawn: the value under a point of the 3D area (the band whose
// bar stands there, or the loudest value the pixel column shows) and the points of the whole line.
// Any thread: the drawn line is copied under its own lock.
#include <optional>
#include <vector>

#include "view/FramePoints.h"
#include "view/frame/DrawnLine.h"

namespace ondavix {

// The line at one point: the frequency of the value there and its level.
struct LineValue {
    double hertz;
    double levelDb; // 20 log10 of the value as drawn; -200 for silence and below
};

// Where the readout looks: a point of the 3D area's client area (its left and top at 0), the
// area's size, and the zoom and scroll the view shows.
struct ReadoutPlace {
    double x = 0.0, y = 0.0;
    int width = 0, height = 0;
    double zoom = 1.0, scroll = 0.0;
};

// Nothing outside the area, beside the drawn part of the line, or before a line has been drawn.
std::optional<LineValue> ValueUnderPoint(const DrawnLine& drawn, const ReadoutPlace& place);
// None before a line has been drawn.
std::vector<SpectrumPoint> DrawnSpectrum(const DrawnLine& drawn);

} // namespace ondavix
