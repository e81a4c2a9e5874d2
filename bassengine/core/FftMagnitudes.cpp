#include "FftMagnitudes.h"

#include "RealFft.h"

#include <array>
#include <cmath>
#include <complex>
#include <memory>
#include <mutex>
#include <numbers>
#include <vector>

namespace bassengine {

namespace {

// Periodic Hann windows, one per size, built on first use and never changed afterwards.
const std::vector<float>& hannWindow(std::size_t size)
{
    static std::mutex mutex;
    static std::array<std::unique_ptr<std::vector<float>>, 17> windows;
    std::size_t index = 0;
    while ((std::size_t{1} << index) < size)
        ++index;
    std::lock_guard lock(mutex);
    if (!windows[index]) {
        auto window = std::make_unique<std::vector<float>>(size);
        const double step = 2.0 * std::numbers::pi / static_cast<double>(size);
        for (std::size_t n = 0; n < size; ++n)
            (*window)[n] = static_cast<float>(0.5 * (1.0 - std::cos(step * static_cast<double>(n))));
        windows[index] = std::move(window);
    }
    return *windows[index];
}

} // namespace

std::optional<std::size_t> fftSamplesForFlag(std::uint32_t flag)
{
    if (flag < 0x80000000u || flag > 0x80000007u)
        return std::nullopt;
    return std::size_t{256} << (flag - 0x80000000u);
}

void computeSpectrum(const float* frames, std::size_t available, std::uint32_t channels,
                     std::size_t fftSamples, float* magnitudes)
{
    const RealFft& fft = RealFft::forSize(fftSamples);
    const std::vector<float>& window = hannWindow(fftSamples);
    // Work buffers per thread: large allocations on every frame cost more than the FFT under
    // some heaps (Wine's maps and unmaps blocks of this size each time).
    thread_local std::vector<float> mono;
    thread_local std::vector<std::complex<float>> bins;
    mono.assign(fftSamples, 0.0f);
    bins.resize(fftSamples / 2 + 1);
    const std::size_t used = available < fftSamples ? available : fftSamples;
    const float channelScale = channels > 0 ? 1.0f / static_cast<float>(channels) : 0.0f;
    for (std::size_t n = 0; n < used; ++n) {
        float sum = 0.0f;
        for (std::uint32_t c = 0; c < channels; ++c)
            sum += frames[n * channels + c];
        mono[n] = sum * channelScale * window[n];
    }
    fft.transform(mono.data(), bins.data());
    // The periodic Hann window sums to M/2: a sine of amplitude A at a bin centre gives
    // |X| = A * M/4, a constant d gives |X0| = d * M/2.
    const float acScale = 4.0f / static_cast<float>(fftSamples);
    const std::size_t n = fftSamples / 2;
    // sqrt of the squares rather than std::abs: hypot's overflow care costs more than the FFT.
    auto magnitude = [&](std::size_t k) { return std::sqrt(bins[k].real() * bins[k].real() + bins[k].imag() * bins[k].imag()); };
    magnitudes[0] = magnitude(0) * acScale * 0.5f;
    for (std::size_t k = 1; k < n; ++k)
        magnitudes[k] = magnitude(k) * acScale;
}

} // namespace bassengine
