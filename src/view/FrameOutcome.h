#pragma once
// What one call to draw a frame came to, and so what the render thread does next.
#include <cstdint>

namespace ondavix {

enum class FrameOutcome : std::uint8_t {
    // A frame was drawn, or there was nothing to draw it with (no renderer yet, a lost one): the
    // thread pauses as paced and draws again.
    Drawn,
    // The view's panel cannot be seen (hidden, on a minimised or hidden window, or of no size):
    // nothing was fetched or drawn, and the thread waits until a window message says the panel's
    // visibility may have changed.
    Unseen,
    // The swap chain said its window is covered: nothing was fetched, and the thread waits for a
    // window message or a while, then tests the swap chain again without drawing.
    Occluded,
};

} // namespace ondavix
