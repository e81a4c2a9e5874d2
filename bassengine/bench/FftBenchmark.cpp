// Prints the cost of one FFT frame (window, mono mix, real FFT, magnitudes) at 4096 and 32768
// samples, next to a direct DFT of the same size and, when built with FFTW, FFTW's real FFT.
// Run: build/native/bassengine/.../bassengine_fft_benchmark (see bassengine/README.md).
#include "RealFft.h"
#include "FftMagnitudes.h"

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <vector>

#if defined(BASSENGINE_WITH_FFTW)
#include <fftw3.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

template <typename Work>
double microsecondsPerRun(Work&& work, double minimumSeconds = 0.5)
{
    std::size_t runs = 0;
    const auto start = Clock::now();
    double elapsed = 0.0;
    do {
        work();
        ++runs;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < minimumSeconds);
    return elapsed * 1e6 / static_cast<double>(runs);
}

std::vector<float> stereoTone(std::size_t frames)
{
    std::vector<float> samples(frames * 2);
    for (std::size_t i = 0; i < frames; ++i)
        samples[2 * i] = samples[2 * i + 1] = static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(i) / 44100.0));
    return samples;
}

volatile float sink = 0.0f;

} // namespace

int main()
{
    std::printf("FFT cost per frame (microseconds)\n");
    std::printf("%8s %14s %14s %14s %14s\n", "samples", "frame", "real FFT", "direct DFT", "FFTW r2c");
    for (const std::size_t size : {std::size_t{4096}, std::size_t{32768}}) {
        const std::vector<float> stereo = stereoTone(size);
        std::vector<float> magnitudes(size / 2);
        const double frame = microsecondsPerRun([&] {
            bassengine::computeSpectrum(stereo.data(), size, 2, size, magnitudes.data());
            sink = magnitudes[1];
        });

        std::vector<float> mono(size);
        for (std::size_t i = 0; i < size; ++i)
            mono[i] = stereo[2 * i];
        std::vector<std::complex<float>> bins(size / 2 + 1);
        const bassengine::RealFft& fft = bassengine::RealFft::forSize(size);
        const double real = microsecondsPerRun([&] {
            fft.transform(mono.data(), bins.data());
            sink = bins[1].real();
        });

        // The direct DFT is O(n^2): time a few bins and scale to all n/2 of them.
        constexpr std::size_t sampledBins = 16;
        const double direct = microsecondsPerRun([&] {
            for (std::size_t k = 0; k < sampledBins; ++k) {
                double re = 0.0;
                double im = 0.0;
                const double step = -2.0 * std::numbers::pi * static_cast<double>(k * 37 % (size / 2)) / static_cast<double>(size);
                for (std::size_t n = 0; n < size; ++n) {
                    re += mono[n] * std::cos(step * static_cast<double>(n));
                    im += mono[n] * std::sin(step * static_cast<double>(n));
                }
                sink = static_cast<float>(re + im);
            }
        }, 0.3) * static_cast<double>(size / 2) / sampledBins;

        double fftw = -1.0;
#if defined(BASSENGINE_WITH_FFTW)
        {
            std::vector<float> in(mono);
            fftwf_complex* out = fftwf_alloc_complex(size / 2 + 1);
            fftwf_plan plan = fftwf_plan_dft_r2c_1d(static_cast<int>(size), in.data(), out, FFTW_MEASURE);
            in = mono; // planning with FFTW_MEASURE overwrites the input
            fftw = microsecondsPerRun([&] {
                fftwf_execute(plan);
                sink = out[1][0];
            });
            fftwf_destroy_plan(plan);
            fftwf_free(out);
        }
#endif
        if (fftw >= 0.0)
            std::printf("%8zu %14.1f %14.1f %14.0f %14.1f\n", size, frame, real, direct, fftw);
        else
            std::printf("%8zu %14.1f %14.1f %14.0f %14s\n", size, frame, real, direct, "(not built)");
    }
    std::printf("frame: mono mix + Hann window + real FFT + magnitudes, as BASS_ChannelGetData does it\n");
    return 0;
}
