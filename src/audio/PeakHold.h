#pragma once
// The recent maximum of each bin: a new maximum is taken at once and held for holdMs, then it
// falls at fallDbPerSecond (a factor on the magnitude), never below the current value. An infinite
// maximum is held as well, then comes down to the current value at once.
#include <span>
#include <vector>

namespace ondavix {

class PeakHold {
public:
    // elapsedMs after the previous call; the first call after a Reset or a change of size takes
    // the values as the peaks. NaN values leave their peak as it is.
    void Update(std::span<const float> values, double holdMs, double fallDbPerSecond, double elapsedMs);
    std::span<const float> Peaks() const { return peaks_; }
    void Reset();

private:
    std::vector<float> peaks_;
    std::vector<double> heldMs_;
};

} // namespace ondavix
