#pragma once
// How long a render thread pauses after a frame. Without a frame rate limit it is the frame plus a
// pause of 10 ms, as it always was, and with vertical sync Present itself waits for the display,
// so the thread adds nothing. With a limit of N frames per second the frames start 1/N s apart:
// each is due one period after the one before was due (not after it ended), so that the pause
// absorbs the frame's own time and rounding does not add up; a frame that started more than a
// period late (a slow frame, or the first one after the view rested) starts the count afresh
// instead of hurrying to catch up.
#include <chrono>

namespace ondavix {

struct PacingOptions {
    int frameRateLimit = 0; // frames per second; 0: the frame plus kFramePause
    bool vsync = false;     // Present waits for the display's vertical blank
};

constexpr std::chrono::milliseconds kFramePause{10};

class FramePacing {
public:
    using Clock = std::chrono::steady_clock;

    // The pause after a frame that started at `started` and ended at `ended`.
    std::chrono::microseconds PauseAfter(const PacingOptions& options, Clock::time_point started, Clock::time_point ended);

private:
    Clock::time_point due_{}; // when the frame just drawn was due; none yet at first
    bool counting_ = false;
};

} // namespace ondavix
