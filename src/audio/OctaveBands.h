#pragma once
// Fractional-octave bands of the base-ten system (IEC 61260-1): the octave ratio is G = 10^(3/10),
// the bands stand around 1000 Hz, and a spectrum of FFT bins is summed into them as power. With N
// bands per octave, band x has the exact mid-band frequency
//   odd N:  1000 * G^(x / N)             (1 kHz is a band's centre)
//   even N: 1000 * G^((2x + 1) / (2N))   (1 kHz is a band edge)
// and its edges lie a factor G^(1/(2N)) below and above it.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace ondavix {

// The band counts per octave a view offers; 0 is no bands (the line).
bool SupportedBandsPerOctave(int bandsPerOctave);

struct OctaveBand {
    int index;       // x in the formulas above
    double centreHz; // exact mid-band frequency
    double lowHz;
    double highHz;
};

OctaveBand MakeOctaveBand(int bandsPerOctave, int index);

// The bands of N per octave whose centres lie in [lowHz, highHz], lowest first; none for an N that
// is not supported or a range that holds no centre. At most a few thousand for any finite range
// (24 per octave over the whole of double's range): the range is clamped to 1e-3 .. 1e9 Hz.
std::vector<OctaveBand> OctaveBandsBetween(int bandsPerOctave, double lowHz, double highHz);

// The nominal centre a caption shows for a band: for N = 1 and 3 the standard's preferred numbers
// (the R10 series: 31.5, 63, 125, ... 16 k); for finer bands the exact centre to three significant
// digits.
double NominalBandCentre(const OctaveBand& band, int bandsPerOctave);

// Each band's magnitude from FFT magnitudes whose bin i covers [(i - 1/2) binHz, (i + 1/2) binHz]:
// the square root of the summed power of the bins, each bin counted by the share of its width inside
// the band, so a bin that straddles an edge is split between its two bands, and a band narrower
// than a bin gets the share of it that it covers. Bin 0 (the constant part) is never counted.
// Writes bands.size() magnitudes to out (out.size() >= bands.size()); a NaN bin makes its bands NaN.
void SumBandMagnitudes(std::span<const float> binMagnitudes, double binHz, std::span<const OctaveBand> bands,
                       std::span<float> out);

} // namespace ondavix
