#pragma once
// One channel's share of a block for the output device: its queued frames converted to the
// device's rate and channel count, scaled by its volume and added to the block.
#include <cstddef>
#include <cstdint>
#include <deque>

namespace bassengine {

struct MixSource {
    const std::deque<float>& samples; // interleaved frames, oldest first
    std::uint32_t chans = 2;
    double step = 1.0;                // source frames per device frame (source rate / device rate)
    float gain = 1.0f;
};

// Adds up to `frames` device frames of `source` to `block` (interleaved, `blockChans` a frame)
// and returns how many source frames they used, to be taken off the front of its queue.
// `phase` carries the position between two source frames from one block to the next; a
// source that runs dry leaves the rest of the block untouched and starts its next block
// afresh. Between source frames the value is interpolated linearly; the frame after the last
// one used is read for that but not used up. Channel counts: equal counts map one to one, a
// mono block gets the average, otherwise block channel c takes source channel c modulo the
// source's count (mono to every channel).
std::size_t mixIntoBlock(const MixSource& source, double& phase, float* block, std::size_t frames, std::uint32_t blockChans);

} // namespace bassengine
