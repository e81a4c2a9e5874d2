#include "RealFft.h"
#include "FftMagnitudes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace {

using bassengine::RealFft;

std::complex<double> directDft(const std::vector<float>& x, std::size_t k)
{
    std::complex<double> sum;
    const double step = -2.0 * std::numbers::pi / static_cast<double>(x.size());
    for (std::size_t n = 0; n < x.size(); ++n)
        sum += static_cast<double>(x[n]) * std::polar(1.0, step * static_cast<double>((k * n) % x.size()));
    return sum;
}

TEST(RealFft, MatchesDirectDftForEverySize)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (std::size_t size = 2; size <= 32768; size *= 2) {
        std::vector<float> x(size);
        for (float& v : x)
            v = value(random);
        std::vector<std::complex<float>> bins(size / 2 + 1);
        RealFft::forSize(size).transform(x.data(), bins.data());
        // Every bin for small sizes; a spread of bins, ends included, for large ones.
        std::vector<std::size_t> checked;
        if (size <= 256) {
            for (std::size_t k = 0; k <= size / 2; ++k)
                checked.push_back(k);
        } else {
            for (std::size_t k : {std::size_t{0}, std::size_t{1}, size / 4 - 1, size / 4, size / 4 + 1, size / 2 - 1, size / 2})
                checked.push_back(k);
            for (std::size_t i = 0; i < 24; ++i)
                checked.push_back(random() % (size / 2 + 1));
        }
        // Float rounding grows with log2(size) * sqrt(size) for unit-range input.
        const double tolerance = 2e-6 * std::sqrt(static_cast<double>(size)) * std::log2(static_cast<double>(size) + 1) + 1e-5;
        for (std::size_t k : checked) {
            const std::complex<double> expected = directDft(x, k);
            EXPECT_NEAR(bins[k].real(), expected.real(), tolerance) << "size " << size << " bin " << k;
            EXPECT_NEAR(bins[k].imag(), expected.imag(), tolerance) << "size " << size << " bin " << k;
        }
    }
}

TEST(RealFft, RejectsSizesThatAreNotPowersOfTwo)
{
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{1000}, std::size_t{131072}})
        EXPECT_THROW(RealFft{size}, std::invalid_argument) << size;
}

TEST(Spectrum, FlagsSelectTheEightSizesWithTheirOptionsAndNothingElse)
{
    // Page BASS_ChannelGetData: sizes 0x80000000 to 0x80000007, options _INDIVIDUAL 0x10,
    // _NOWINDOW 0x20, _REMOVEDC 0x40, _COMPLEX 0x80, _NYQUIST 0x100.
    for (std::uint32_t i = 0; i < 8; ++i)
        for (std::uint32_t options : {0x0u, 0x10u, 0x20u, 0x40u, 0x80u, 0x100u, 0x1F0u})
            EXPECT_EQ(bassengine::fftSamplesForFlag(0x80000000u + i + options), std::size_t{256} << i);
    for (std::uint32_t flag : {0u, 0x7FFFFFFFu, 0x80000008u, 0x80000200u, 0x80000400u, 0xFFFFFFFFu})
        EXPECT_FALSE(bassengine::fftSamplesForFlag(flag)) << std::hex << flag;
}

// A full-scale sine centred on a bin reads 1.0 there at every size, and the peak is that bin.
TEST(Spectrum, FullScaleSineAtBinCentreReadsOne)
{
    for (std::size_t size = 256; size <= 32768; size *= 2) {
        const std::size_t bin = size / 16 + 3;
        std::vector<float> stereo(size * 2);
        for (std::size_t n = 0; n < size; ++n)
            stereo[2 * n] = stereo[2 * n + 1] =
                static_cast<float>(std::sin(2.0 * std::numbers::pi * static_cast<double>(bin * n) / static_cast<double>(size)));
        std::vector<float> magnitudes(size / 2);
        bassengine::computeSpectrum(stereo.data(), size, 2, size, magnitudes.data());
        const auto peak = std::max_element(magnitudes.begin(), magnitudes.end()) - magnitudes.begin();
        EXPECT_EQ(static_cast<std::size_t>(peak), bin) << size;
        EXPECT_NEAR(magnitudes[bin], 1.0f, 1e-3f) << size;
        // Hann: each neighbour holds half the peak, and the rest is empty.
        EXPECT_NEAR(magnitudes[bin + 1], 0.5f, 1e-3f) << size;
        EXPECT_NEAR(magnitudes[bin + 3], 0.0f, 1e-3f) << size;
    }
}

TEST(Spectrum, MixesChannelsToMonoAndReadsDcOffsetInBinZero)
{
    constexpr std::size_t size = 1024;
    std::vector<float> stereo(size * 2);
    for (std::size_t n = 0; n < size; ++n) {
        const auto s = static_cast<float>(std::sin(2.0 * std::numbers::pi * 50.0 * static_cast<double>(n) / size));
        stereo[2 * n] = 0.25f + s;     // the sine cancels in the mono mix,
        stereo[2 * n + 1] = 0.25f - s; // the offset stays
    }
    std::vector<float> magnitudes(size / 2);
    bassengine::computeSpectrum(stereo.data(), size, 2, size, magnitudes.data());
    EXPECT_NEAR(magnitudes[0], 0.25f, 1e-4f);
    EXPECT_NEAR(magnitudes[50], 0.0f, 1e-4f);
}

TEST(Spectrum, MissingFramesCountAsSilence)
{
    constexpr std::size_t size = 512;
    std::vector<float> mono(size, 1.0f);
    std::vector<float> magnitudes(size / 2, -1.0f);
    bassengine::computeSpectrum(mono.data(), 0, 1, size, magnitudes.data());
    EXPECT_TRUE(std::all_of(magnitudes.begin(), magnitudes.end(), [](float m) { return m == 0.0f; }));
}

} // namespace
