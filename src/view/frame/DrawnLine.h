#pragma once
// The values of the line last drawn and their axis, handed from the render thread to the window
// thread (the value under the mouse). Its lock is held only while the values are copied in or read.
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "scene/LogFrequencyAxis.h"

namespace ondavix {

class DrawnLine {
public:
    void Publish(std::span<const float> values, const std::optional<LogFrequencyAxis>& axis) {
        std::lock_guard lock(mutex_);
        values_.assign(values.begin(), values.end());
        axis_ = axis;
    }
    // Calls read(values, axis) under the lock and gives back what it returns.
    template <typename Reader>
    auto Read(Reader&& read) const {
        std::lock_guard lock(mutex_);
        return read(std::span<const float>(values_), axis_);
    }

private:
    mutable std::mutex mutex_;
    std::vector<float> values_;
    std::optional<LogFrequencyAxis> axis_;
};

} // namespace ondavix
