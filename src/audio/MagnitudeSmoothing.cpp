#include "audio/MagnitudeSmoothing.h"

#include <algorithm>
#include <cmath>

namespace ondavix {
namespace {

// The share of the distance to the input covered in elapsedMs.
double Step(double tauMs, double elapsedMs) {
    if (tauMs <= 0.0) return 1.0;
    return 1.0 - std::exp(-std::max(elapsedMs, 0.0) / tauMs);
}

} // namespace

void MagnitudeSmoothing::Apply(std::span<float> values, double attackMs, double releaseMs, double elapsedMs) {
    if (state_.size() != values.size()) {
        state_.assign(values.begin(), values.end());
        return;
    }
    const double rise = Step(attackMs, elapsedMs);
    const double fall = Step(releaseMs, elapsedMs);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const float input = values[i];
        float& state = state_[i];
        if (!std::isfinite(state) || !std::isfinite(input)) {
            state = input;
        } else {
            const double step = input > state ? rise : fall;
            state = static_cast<float>(state + (static_cast<double>(input) - state) * step);
        }
        values[i] = state;
    }
}

} // namespace ondavix
