#pragma once
// The FFT frame a BASS FFT flag asks for: 2 x N samples mixed to mono, a periodic Hann window,
// N magnitudes from the lowest frequency up (the Nyquist bin is not returned).
//
// Scale: amplitude-normalised. A sine of peak amplitude A centred on bin k (0 < k < N) reads A,
// so a full-scale sine reads 1.0; a constant offset d reads d in bin 0. Off-centre tones spread
// over neighbouring bins as the Hann window dictates (at most 1.42 dB lower at the peak).
#include <cstddef>
#include <cstdint>
#include <optional>

namespace bassengine {

// Number of real samples (2 x N) that a BASS_DATA_FFTxxx flag selects, or nothing for any
// other value. Only the eight plain flags are accepted: no option bits.
std::optional<std::size_t> fftSamplesForFlag(std::uint32_t flag);

// frames: 2 x N frames of interleaved float samples with the given channel count, oldest first;
// magnitudes: N values. Frames beyond `available` count as silence (zero padding).
void computeSpectrum(const float* frames, std::size_t available, std::uint32_t channels,
                     std::size_t fftSamples, float* magnitudes);

} // namespace bassengine
