#pragma once
// The values of the line last drawn and their axis, handed from the render thread to the window
// thread (the value under the mouse, the spectrum a host reads). Its lock is held only while the
// values are copied in or read. When the frame changed the source's values before drawing them
// (weighting, a level offset), the values as the source gave them are kept too, so that a frame
// drawn again for new options starts from those and not from values already changed once.
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "audio/OctaveBands.h"
#include "scene/FrequencyMapping.h"
#include "scene/LogFrequencyAxis.h"

namespace ondavix {

class DrawnLine {
public:
    // The values as drawn (after their treatment), the frame's frequency mapping (its rate, FFT
    // size and axis), and their held peaks (empty without peak hold); with bands, the values are
    // the bands' (one each), summed from the mapping's bins.
    void Publish(std::span<const float> values, const FrequencyMapping& mapping, std::span<const float> peaks = {},
                 std::span<const OctaveBand> bands = {}) {
        std::lock_guard lock(mutex_);
        mapping_ = mapping;
        values_.assign(values.begin(), values.end());
        peaks_.assign(peaks.begin(), peaks.end());
        bands_.assign(bands.begin(), bands.end());
    }
    // Calls read(values, axis) under the lock and gives back what it returns.
    template <typename Reader>
    auto Read(Reader&& read) const {
        std::lock_guard lock(mutex_);
        return read(std::span<const float>(values_), mapping_.Axis());
    }

    // Calls read(values, peaks, bands, fftSize, axis) under the lock and gives back what it returns.
    template <typename Reader>
    auto ReadBands(Reader&& read) const {
        std::lock_guard lock(mutex_);
        return read(std::span<const float>(values_), std::span<const float>(peaks_),
                    std::span<const OctaveBand>(bands_), mapping_.FftSize(), mapping_.Axis());
    }

    // Calls read(values, peaks, bands, mapping) under the lock and gives back what it returns: the
    // frequencies of the values as the frame that drew them had them (its rate, size and axis).
    template <typename Reader>
    auto ReadMapped(Reader&& read) const {
        std::lock_guard lock(mutex_);
        return read(std::span<const float>(values_), std::span<const float>(peaks_),
                    std::span<const OctaveBand>(bands_), static_cast<const FrequencyMapping&>(mapping_));
    }

    // The values as the source gave them, for a frame that changes them; none for one that does not.
    void KeepSource(std::span<const float> values) {
        std::lock_guard lock(mutex_);
        source_.assign(values.begin(), values.end());
    }
    void DropSource() {
        std::lock_guard lock(mutex_);
        source_.clear();
    }
    // Calls read(values) with the source's values when they were kept, else with the values drawn.
    template <typename Reader>
    auto ReadSource(Reader&& read) const {
        std::lock_guard lock(mutex_);
        return read(std::span<const float>(source_.empty() ? values_ : source_));
    }

private:
    mutable std::mutex mutex_;
    std::vector<float> values_;
    std::vector<float> peaks_;
    std::vector<float> source_;
    std::vector<OctaveBand> bands_;
    FrequencyMapping mapping_;
};

} // namespace ondavix
