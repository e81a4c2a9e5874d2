#include "OutputMix.h"

#include <cmath>

namespace bassengine {

namespace {

float sourceValue(const MixSource& source, std::size_t frame, std::uint32_t channel, std::uint32_t blockChans)
{
    const std::size_t base = frame * source.chans;
    if (source.chans == blockChans)
        return source.samples[base + channel];
    if (blockChans == 1) {
        float sum = 0.0f;
        for (std::uint32_t c = 0; c < source.chans; ++c)
            sum += source.samples[base + c];
        return sum / static_cast<float>(source.chans);
    }
    return source.samples[base + channel % source.chans];
}

} // namespace

std::size_t mixIntoBlock(const MixSource& source, double& phase, float* block, std::size_t frames, std::uint32_t blockChans)
{
    if (source.chans == 0 || blockChans == 0 || !(source.step > 0.0) || !std::isfinite(source.step)) {
        phase = 0.0;
        return 0;
    }
    const std::size_t available = source.samples.size() / source.chans;
    for (std::size_t i = 0; i < frames; ++i) {
        const double position = phase + static_cast<double>(i) * source.step;
        const auto frame = static_cast<std::size_t>(position);
        if (frame >= available) {
            phase = 0.0; // dry: what arrives later starts on a frame of its own
            return available;
        }
        const auto fraction = static_cast<float>(position - static_cast<double>(frame));
        const bool haveNext = frame + 1 < available;
        for (std::uint32_t c = 0; c < blockChans; ++c) {
            const float here = sourceValue(source, frame, c, blockChans);
            const float next = haveNext ? sourceValue(source, frame + 1, c, blockChans) : here;
            block[i * blockChans + c] += source.gain * (here + (next - here) * fraction);
        }
    }
    const double end = phase + static_cast<double>(frames) * source.step;
    const auto used = static_cast<std::size_t>(end);
    if (used > available) {
        phase = 0.0;
        return available;
    }
    phase = end - static_cast<double>(used);
    return used;
}

} // namespace bassengine
