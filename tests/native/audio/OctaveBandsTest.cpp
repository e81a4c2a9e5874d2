#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/OctaveBands.h"

namespace ondavix {
namespace {

// The base-ten octave ratio and the mid-band formulas, written out from the standard.
const double G = std::pow(10.0, 3.0 / 10.0);

double ExactCentre(int n, int x) {
    return n % 2 != 0 ? 1000.0 * std::pow(G, static_cast<double>(x) / n)
                      : 1000.0 * std::pow(G, (2.0 * x + 1.0) / (2.0 * n));
}

TEST(OctaveBandsTest, CentresAndEdgesFollowTheBaseTenFormulas) {
    for (int n : {1, 3, 6, 12, 24}) {
        const std::vector<OctaveBand> bands = OctaveBandsBetween(n, 20.0, 20000.0);
        ASSERT_FALSE(bands.empty()) << n;
        for (const OctaveBand& band : bands) {
            const double fm = ExactCentre(n, band.index);
            EXPECT_NEAR(band.centreHz / fm, 1.0, 1e-9) << n << " " << band.index;
            EXPECT_NEAR(band.lowHz / (fm * std::pow(G, -1.0 / (2 * n))), 1.0, 1e-9) << n << " " << band.index;
            EXPECT_NEAR(band.highHz / (fm * std::pow(G, 1.0 / (2 * n))), 1.0, 1e-9) << n << " " << band.index;
        }
        // Every band whose centre is in the range, no more: neighbours just outside it.
        EXPECT_GE(bands.front().centreHz, 20.0);
        EXPECT_LT(ExactCentre(n, bands.front().index - 1), 20.0);
        EXPECT_LE(bands.back().centreHz, 20000.0);
        EXPECT_GT(ExactCentre(n, bands.back().index + 1), 20000.0);
        // Consecutive bands touch: one's upper edge is the next one's lower edge.
        for (std::size_t b = 1; b < bands.size(); ++b) {
            EXPECT_EQ(bands[b].index, bands[b - 1].index + 1);
            EXPECT_NEAR(bands[b].lowHz / bands[b - 1].highHz, 1.0, 1e-12);
        }
    }
    // 1 kHz is the centre of a band for odd counts and an edge for even ones.
    EXPECT_DOUBLE_EQ(MakeOctaveBand(3, 0).centreHz, 1000.0);
    EXPECT_NEAR(MakeOctaveBand(6, 0).lowHz, 1000.0, 1e-9);
}

TEST(OctaveBandsTest, OctavesFrom20HzTo20kHzAreTheTenAudioOctaves) {
    const std::vector<OctaveBand> bands = OctaveBandsBetween(1, 20.0, 20000.0);
    const double nominal[] = {31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    ASSERT_EQ(bands.size(), std::size(nominal));
    for (std::size_t b = 0; b < bands.size(); ++b) EXPECT_DOUBLE_EQ(NominalBandCentre(bands[b], 1), nominal[b]);
}

TEST(OctaveBandsTest, ThirdOctavesAreNamedByThePreferredNumbers) {
    // From 19 Hz: the 20 Hz band's exact centre is 1000 * 10^(-1.7) = 19.95 Hz.
    const std::vector<OctaveBand> bands = OctaveBandsBetween(3, 19.0, 1000.0);
    const double nominal[] = {20, 25, 31.5, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630, 800, 1000};
    ASSERT_EQ(bands.size(), std::size(nominal));
    for (std::size_t b = 0; b < bands.size(); ++b) EXPECT_NEAR(NominalBandCentre(bands[b], 3), nominal[b], 1e-9);
    // Finer bands: the exact centre to three digits (1/6 octave band 0 is 1000 * G^(1/12) = 1059.25).
    EXPECT_DOUBLE_EQ(NominalBandCentre(MakeOctaveBand(6, 0), 6), 1060.0);
}

TEST(OctaveBandsTest, UnsupportedCountsAndEmptyRangesGiveNoBands) {
    for (int n : {0, 2, 4, -3, 48}) EXPECT_TRUE(OctaveBandsBetween(n, 20, 20000).empty()) << n;
    EXPECT_TRUE(OctaveBandsBetween(3, 20000, 20).empty());
    EXPECT_TRUE(OctaveBandsBetween(3, std::nan(""), 20000).empty());
    EXPECT_TRUE(OctaveBandsBetween(3, 1010, 1020).empty());
    EXPECT_LT(OctaveBandsBetween(24, 0.0, 1e308).size(), 2000u);
}

// A spectrum of bins at 44100 / 2 / 8192 Hz each, as a 16384-point FFT gives at 44.1 kHz.
constexpr double kBinHz = 44100.0 / 2.0 / 8192.0;

std::vector<float> Spectrum(double (*magnitudeAt)(double hertz)) {
    std::vector<float> bins(8192);
    for (std::size_t i = 1; i < bins.size(); ++i) bins[i] = static_cast<float>(magnitudeAt(i * kBinHz));
    return bins;
}

std::vector<double> BandLevels(const std::vector<float>& bins, int n, double lowHz, double highHz) {
    const std::vector<OctaveBand> bands = OctaveBandsBetween(n, lowHz, highHz);
    std::vector<float> sums(bands.size());
    SumBandMagnitudes(bins, kBinHz, bands, sums);
    std::vector<double> levels;
    for (float s : sums) levels.push_back(20.0 * std::log10(s));
    return levels;
}

// White noise (the same power in every bin) carries power in proportion to bandwidth, and an octave
// band is twice as wide as the one below it (G = 1.995): 10 log10(G) = 3.0 dB more per octave. Pink
// noise (power falling as 1/f) carries the same power in every band. The lowest octave bands
// (31.5 Hz: 8 bins) still hold this with bins shared at their edges. Up to 8 kHz: the 16 kHz band
// reaches past half the sample rate, where there are no bins.
TEST(OctaveBandsTest, WhiteRisesThreeDbPerOctaveAndPinkIsFlat) {
    const auto white = Spectrum([](double) { return 1.0; });
    const std::vector<double> whiteLevels = BandLevels(white, 1, 25.0, 10000.0);
    ASSERT_EQ(whiteLevels.size(), 9u);
    for (std::size_t b = 1; b < whiteLevels.size(); ++b) {
        EXPECT_NEAR(whiteLevels[b] - whiteLevels[b - 1], 10.0 * std::log10(G), 0.01) << b;
    }
    const auto pink = Spectrum([](double f) { return 1.0 / std::sqrt(f); });
    for (int n : {1, 3}) {
        const std::vector<double> pinkLevels = BandLevels(pink, n, 25.0, 10000.0);
        for (double level : pinkLevels) EXPECT_NEAR(level, pinkLevels.back(), 0.5) << n;
    }
}

// A band narrower than a bin takes the share of the bin it covers, and a bin straddling an edge is
// split by its overlap, so the bands together hold the bins' power exactly.
TEST(OctaveBandsTest, BandsTogetherHoldThePowerOfTheirBins) {
    std::vector<float> bins(64, 0.0f);
    bins[5] = 3.0f;
    bins[6] = 4.0f;
    const std::vector<OctaveBand> bands = OctaveBandsBetween(24, 1.0, 1e6);
    std::vector<float> sums(bands.size());
    SumBandMagnitudes(bins, 10.0, bands, sums); // bins 5 and 6 cover 45 .. 65 Hz
    double power = 0.0;
    for (float s : sums) power += static_cast<double>(s) * s;
    EXPECT_NEAR(power, 25.0, 1e-4);
    // A 1/24-octave band around 50 Hz is 1.45 Hz wide: 0.145 of bin 5's power.
    const OctaveBand band = bands[static_cast<std::size_t>(
        std::find_if(bands.begin(), bands.end(), [](const OctaveBand& b) { return b.highHz > 50.0; }) - bands.begin())];
    ASSERT_LT(band.highHz, 55.0);
    const std::vector<OctaveBand> one{band};
    float sum = 0.0f;
    SumBandMagnitudes(bins, 10.0, one, std::span<float>(&sum, 1));
    EXPECT_NEAR(sum * sum, 9.0 * (band.highHz - band.lowHz) / 10.0, 1e-4);
}

} // namespace
} // namespace ondavix
