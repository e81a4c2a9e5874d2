#pragma once
// The view's settings a frame is drawn with, all of one moment: taken once, after the source's
// values are in (a host's event or callback, called by the fetch, may change them while it runs),
// and read by every stage from then on.
#include <cstdint>

#include "view/ViewOptions.h"

namespace ondavix {

struct FrameSettings {
    ViewOptions options;
    double amplitude = 1.0;         // the stored amplitude (squared in the exponential mode)
    std::uint8_t spectrumColor = 0; // the colour scheme byte
    bool suppressErrors = false;
    // The view's zoom and scroll, which choose the stretch of the line that is shown.
    double zoom = 1.0;
    double scroll = 0.0;
};

} // namespace ondavix
