#pragma once
// The most recent frames of a channel (interleaved float), kept in a ring: what a real-time
// channel has played or recorded, read back for sample data and FFT frames.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bassengine {

class SampleHistory {
public:
    SampleHistory(std::uint32_t channels, std::size_t capacityFrames);

    void append(const float* frames, std::size_t count);
    void clear();

    std::uint32_t channels() const { return channels_; }
    std::size_t capacity() const { return capacity_; }
    std::size_t size() const { return size_; }

    // Copies the `count` frames that end `skipNewest` frames before the newest, oldest first,
    // as far as the ring holds them; returns the number copied (those at the start of the
    // request that are older than the ring are left out, the copy starts at dst).
    std::size_t copyNewest(float* dst, std::size_t count, std::size_t skipNewest = 0) const;

private:
    std::uint32_t channels_;
    std::size_t capacity_;
    std::vector<float> ring_;
    std::size_t head_ = 0; // next frame slot to write
    std::size_t size_ = 0;
};

} // namespace bassengine
