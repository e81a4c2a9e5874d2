#include "view/FramePacing.h"

#include <algorithm>

namespace ondavix {

std::chrono::microseconds FramePacing::PauseAfter(const PacingOptions& options, Clock::time_point started,
                                                  Clock::time_point ended) {
    using std::chrono::microseconds;
    if (options.frameRateLimit <= 0) {
        counting_ = false;
        return options.vsync ? microseconds(0) : microseconds(kFramePause);
    }
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / options.frameRateLimit));
    if (!counting_ || started - due_ > period) {
        due_ = started; // the count starts with this frame
        counting_ = true;
    }
    due_ += period; // when the next frame is due
    return std::max(microseconds(0), std::chrono::ceil<microseconds>(due_ - ended));
}

} // namespace ondavix
