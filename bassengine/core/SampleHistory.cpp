#include "SampleHistory.h"

#include <algorithm>
#include <cstring>

namespace bassengine {

SampleHistory::SampleHistory(std::uint32_t channels, std::size_t capacityFrames)
    : channels_(channels), capacity_(capacityFrames), ring_(static_cast<std::size_t>(channels) * capacityFrames)
{
}

void SampleHistory::append(const float* frames, std::size_t count)
{
    if (capacity_ == 0 || channels_ == 0)
        return;
    if (count > capacity_) {
        frames += (count - capacity_) * channels_;
        count = capacity_;
    }
    while (count > 0) {
        const std::size_t run = std::min(count, capacity_ - head_);
        std::memcpy(ring_.data() + head_ * channels_, frames, run * channels_ * sizeof(float));
        head_ = (head_ + run) % capacity_;
        frames += run * channels_;
        count -= run;
        size_ = std::min(capacity_, size_ + run);
    }
}

void SampleHistory::clear()
{
    head_ = 0;
    size_ = 0;
}

std::size_t SampleHistory::copyNewest(float* dst, std::size_t count, std::size_t skipNewest) const
{
    if (skipNewest >= size_)
        return 0;
    const std::size_t reachable = size_ - skipNewest;
    const std::size_t n = std::min(count, reachable);
    // Index (from the oldest held frame) of the first frame to copy.
    const std::size_t oldest = (head_ + capacity_ - size_) % capacity_;
    std::size_t from = (oldest + (reachable - n)) % capacity_;
    std::size_t left = n;
    while (left > 0) {
        const std::size_t run = std::min(left, capacity_ - from);
        std::memcpy(dst, ring_.data() + from * channels_, run * channels_ * sizeof(float));
        dst += run * channels_;
        left -= run;
        from = (from + run) % capacity_;
    }
    return n;
}

} // namespace bassengine
