#pragma once
// Attack and release smoothing of a line's magnitudes, bin by bin. Each bin follows its input with
// the time constant of its direction: attackMs while rising, releaseMs while falling. The step is
// 1 - exp(-elapsed / tau), so a line looks the same at any frame rate; a time of 0 follows at once.
#include <span>
#include <vector>

namespace ondavix {

class MagnitudeSmoothing {
public:
    // Smooths values in place, elapsedMs after the previous call. The first call after a Reset or
    // a change of size starts from the values themselves. A bin whose state or input is not finite
    // takes the input as it is, so one NaN frame cannot stick.
    void Apply(std::span<float> values, double attackMs, double releaseMs, double elapsedMs);
    void Reset() { state_.clear(); }

private:
    std::vector<float> state_;
};

} // namespace ondavix
