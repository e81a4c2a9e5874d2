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

std::vector<float> makeHann(std::size_t size)
{
    std::vector<float> window(size);
    const double step = 2.0 * std::numbers::pi / static_cast<double>(size);
    for (std::size_t n = 0; n < size; ++n)
        window[n] = static_cast<float>(0.5 * (1.0 - std::cos(step * static_cast<double>(n))));
    return window;
}

// Periodic Hann windows of the FFT sizes, built on first use and never changed afterwards.
const std::vector<float>& hannWindow(std::size_t size)
{
    static std::mutex mutex;
    static std::array<std::unique_ptr<std::vector<float>>, 17> windows;
    std::size_t index = 0;
    while ((std::size_t{1} << index) < size)
        ++index;
    std::lock_guard lock(mutex);
    if (!windows[index])
        windows[index] = std::make_unique<std::vector<float>>(makeHann(size));
    return *windows[index];
}

} // namespace

std::optional<std::size_t> fftSamplesForFlag(std::uint32_t flag)
{
    if ((flag & 0x80000000u) == 0 || (flag & ~(0x80000007u | kFftOptionMask)) != 0)
        return std::nullopt;
    return std::size_t{256} << (flag & 7u);
}

std::size_t fftOutputFloats(std::size_t fftSamples, std::uint32_t channels, std::uint32_t options)
{
    const std::size_t perSet = (options & kFftComplex) ? 2 * fftSamples : fftSamples / 2 + ((options & kFftNyquist) ? 1 : 0);
    return (options & kFftIndividual) ? perSet * channels : perSet;
}

void computeSpectrum(const float* frames, std::size_t available, std::uint32_t channels,
                     std::size_t fftSamples, float* out, std::uint32_t options)
{
    const RealFft& fft = RealFft::forSize(fftSamples);
    const std::size_t used = available < fftSamples ? available : fftSamples;
    // Work buffers per thread: large allocations on every frame cost more than the FFT under
    // some heaps (Wine's maps and unmaps blocks of this size each time).
    thread_local std::vector<float> mono;
    thread_local std::vector<float> shortWindow;
    thread_local std::vector<std::complex<float>> bins;
    const bool noWindow = (options & kFftNoWindow) != 0;
    const float* window = nullptr;
    if (!noWindow && used > 0) {
        if (used == fftSamples) {
            window = hannWindow(fftSamples).data();
        } else {
            // Shortened to the frames there are.
            shortWindow = makeHann(used);
            window = shortWindow.data();
        }
    }
    double windowSum = 0.0;
    for (std::size_t n = 0; n < used; ++n)
        windowSum += window ? window[n] : 1.0;
    // A sine of amplitude A at a bin centre gives |X| = A x sum(w) / 2, a constant d gives
    // |X0| = d x sum(w): so the scales below read A and d.
    const float acScale = windowSum > 0.0 ? static_cast<float>(2.0 / windowSum) : 0.0f;
    const float dcScale = acScale * 0.5f;
    const std::size_t n = fftSamples / 2;
    const bool individual = (options & kFftIndividual) != 0 && channels > 1;
    const std::uint32_t sets = individual ? channels : 1;
    const std::size_t perSet = fftOutputFloats(fftSamples, 1, options);
    bins.resize(n + 1);
    for (std::uint32_t set = 0; set < sets; ++set) {
        mono.assign(fftSamples, 0.0f);
        const float channelScale = individual || channels == 0 ? 1.0f : 1.0f / static_cast<float>(channels);
        for (std::size_t i = 0; i < used; ++i) {
            float sum = 0.0f;
            if (individual)
                sum = frames[i * channels + set];
            else
                for (std::uint32_t c = 0; c < channels; ++c)
                    sum += frames[i * channels + c];
            mono[i] = sum * channelScale;
        }
        if ((options & kFftRemoveDc) && used > 0) {
            double mean = 0.0;
            for (std::size_t i = 0; i < used; ++i)
                mean += mono[i];
            mean /= static_cast<double>(used);
            for (std::size_t i = 0; i < used; ++i)
                mono[i] -= static_cast<float>(mean);
        }
        if (window)
            for (std::size_t i = 0; i < used; ++i)
                mono[i] *= window[i];
        fft.transform(mono.data(), bins.data());
        auto scaleOf = [&](std::size_t k) { return k == 0 || k == n ? dcScale : acScale; };
        auto put = [&](std::size_t index, float value) { out[individual ? index * channels + set : index] = value; };
        if (options & kFftComplex) {
            // The whole result: bins above N mirror those below (the input is real).
            for (std::size_t k = 0; k < fftSamples; ++k) {
                const std::size_t from = k <= n ? k : fftSamples - k;
                const std::complex<float> value = (k <= n ? bins[from] : std::conj(bins[from])) * scaleOf(from);
                put(2 * k, value.real());
                put(2 * k + 1, value.imag());
            }
        } else {
            // sqrt of the squares rather than std::abs: hypot's overflow care costs more than the FFT.
            for (std::size_t k = 0; k < perSet; ++k)
                put(k, std::sqrt(bins[k].real() * bins[k].real() + bins[k].imag() * bins[k].imag()) * scaleOf(k));
        }
    }
}

} // namespace bassengine
