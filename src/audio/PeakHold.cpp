#include "audio/PeakHold.h"

#include <algorithm>
#include <cmath>

namespace ondavix {

void PeakHold::Reset() {
    peaks_.clear();
    heldMs_.clear();
}

void PeakHold::Update(std::span<const float> values, double holdMs, double fallDbPerSecond, double elapsedMs) {
    const double elapsed = std::max(elapsedMs, 0.0);
    if (peaks_.size() != values.size()) {
        peaks_.assign(values.begin(), values.end());
        heldMs_.assign(values.size(), 0.0);
        return;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        const float value = values[i];
        if (std::isnan(value)) continue;
        float& peak = peaks_[i];
        double& held = heldMs_[i];
        if (!(value <= peak)) { // also replaces a NaN peak
            peak = value;
            held = 0.0;
            continue;
        }
        const double before = held;
        held += elapsed;
        // Only the part of this step beyond the hold time falls.
        const double fallingMs = held - std::max(before, holdMs);
        if (fallingMs > 0.0) {
            const double factor = std::pow(10.0, -fallDbPerSecond * fallingMs / 1000.0 / 20.0);
            // No factor brings infinity down: an infinite peak ends at the value.
            peak = std::isinf(peak) ? value : std::max(static_cast<float>(peak * factor), value);
        }
    }
}

} // namespace ondavix
