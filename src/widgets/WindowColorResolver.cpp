#include "widgets/WindowColorResolver.h"

namespace ondavix {

COLORREF ResolveWindowColor(WindowColor color)
{
    if ((color & kSystemColorFlag) == kSystemColorFlag)
        return GetSysColor(static_cast<int>(color & 0xFFu));
    // Other high bytes (palette-relative forms) have no meaning for a window: drop them.
    return static_cast<COLORREF>(color & 0x00FFFFFFu);
}

} // namespace ondavix
