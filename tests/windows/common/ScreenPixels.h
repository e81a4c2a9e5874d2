#pragma once
// The screen's pixels read back through GDI from the screen's device context: under Wine that
// reads what the X screen shows, so a picture that never reaches the screen is not seen here.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace ondavix::test {

// Pixels as 0x00RRGGBB, top row first.
struct ScreenPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The screen inside a rectangle in screen coordinates; nothing when it cannot be read.
std::optional<ScreenPixels> ReadScreen(const RECT& area);

// The client area of `window` in screen coordinates.
RECT ScreenRectOfClient(HWND window);

} // namespace ondavix::test
