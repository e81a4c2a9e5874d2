#include "audio/OctaveBands.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ondavix {
namespace {

const double kOctaveRatio = std::pow(10.0, 0.3); // G

// The preferred numbers of one decade (R10), which name the third-octave bands.
constexpr std::array<double, 10> kPreferredDecade{1.0, 1.25, 1.6, 2.0, 2.5, 3.15, 4.0, 5.0, 6.3, 8.0};

double BandExponent(int bandsPerOctave, int index) {
    const double n = bandsPerOctave;
    return bandsPerOctave % 2 != 0 ? index / n : (2.0 * index + 1.0) / (2.0 * n);
}

double RoundToSignificant(double value, int digits) {
    const double magnitude = std::floor(std::log10(value));
    const double scale = std::pow(10.0, digits - 1 - magnitude);
    return std::round(value * scale) / scale;
}

} // namespace

bool SupportedBandsPerOctave(int bandsPerOctave) {
    switch (bandsPerOctave) {
    case 1: case 3: case 6: case 12: case 24: return true;
    default: return false;
    }
}

OctaveBand MakeOctaveBand(int bandsPerOctave, int index) {
    const double centre = 1000.0 * std::pow(kOctaveRatio, BandExponent(bandsPerOctave, index));
    const double halfBand = std::pow(kOctaveRatio, 1.0 / (2.0 * bandsPerOctave));
    return OctaveBand{index, centre, centre / halfBand, centre * halfBand};
}

std::vector<OctaveBand> OctaveBandsBetween(int bandsPerOctave, double lowHz, double highHz) {
    std::vector<OctaveBand> bands;
    if (!SupportedBandsPerOctave(bandsPerOctave) || !(lowHz <= highHz)) return bands;
    const double low = std::clamp(lowHz, 1e-3, 1e9);
    const double high = std::clamp(highHz, 1e-3, 1e9);
    // The index whose centre is at or just below low, from the formula solved for x; the loop
    // then steps over rounding in either direction.
    const double n = bandsPerOctave;
    const double octaves = std::log(low / 1000.0) / std::log(kOctaveRatio);
    int index = static_cast<int>(std::floor(bandsPerOctave % 2 != 0 ? octaves * n : octaves * n - 0.5)) - 1;
    while (MakeOctaveBand(bandsPerOctave, index).centreHz < low) ++index;
    for (;; ++index) {
        const OctaveBand band = MakeOctaveBand(bandsPerOctave, index);
        if (band.centreHz > high) break;
        bands.push_back(band);
    }
    return bands;
}

double NominalBandCentre(const OctaveBand& band, int bandsPerOctave) {
    if (bandsPerOctave == 1 || bandsPerOctave == 3) {
        // Third-octave band x is the x-th preferred number from 1 kHz; an octave band is every third.
        const int third = bandsPerOctave == 1 ? band.index * 3 : band.index;
        const int decade = third >= 0 ? third / 10 : -((-third + 9) / 10);
        const int step = third - decade * 10;
        return 1000.0 * std::pow(10.0, decade) * kPreferredDecade[static_cast<std::size_t>(step)];
    }
    return RoundToSignificant(band.centreHz, 3);
}

void SumBandMagnitudes(std::span<const float> binMagnitudes, double binHz, std::span<const OctaveBand> bands,
                       std::span<float> out) {
    const std::size_t count = std::min(bands.size(), out.size());
    const std::size_t bins = binMagnitudes.size();
    for (std::size_t b = 0; b < count; ++b) {
        const OctaveBand& band = bands[b];
        double power = 0.0;
        if (binHz > 0.0 && bins > 1) {
            // The bins whose width reaches into the band: i from round(low / binHz) to round(high / binHz).
            const double first = std::max(1.0, std::floor(band.lowHz / binHz + 0.5));
            const double last = std::min(static_cast<double>(bins - 1), std::floor(band.highHz / binHz + 0.5));
            for (double i = first; i <= last; i += 1.0) {
                const double binLow = (i - 0.5) * binHz;
                const double binHigh = (i + 0.5) * binHz;
                const double share = (std::min(binHigh, band.highHz) - std::max(binLow, band.lowHz)) / binHz;
                if (share <= 0.0) continue;
                const double m = binMagnitudes[static_cast<std::size_t>(i)];
                power += m * m * share;
            }
        }
        out[b] = static_cast<float>(std::sqrt(power));
    }
}

} // namespace ondavix
