#pragma once
// The FFT frame a BASS FFT flag asks for (BASS_ChannelGetData): M = 2 x N samples, channels
// mixed to mono (their average) unless BASS_DATA_FFT_INDIVIDUAL, a periodic Hann window unless
// BASS_DATA_FFT_NOWINDOW, N magnitudes from the lowest frequency up (N + 1 with
// BASS_DATA_FFT_NYQUIST; M complex values, real and imaginary interleaved, with
// BASS_DATA_FFT_COMPLEX). With BASS_DATA_FFT_INDIVIDUAL the channels' values are interleaved
// (value k of channel c at k x channels + c).
//
// Fewer frames than M (a playback buffer shorter than the FFT): the window is shortened to the
// frames there are, the rest is zero, and the level is adjusted to the shorter window, so that a
// tone reads the same level as with a full frame (BASS since 2.4.13.8, per its change log).
//
// Scale (not documented by BASS; our choice): amplitude-normalised. A sine of peak amplitude A
// centred on bin k (0 < k < N) reads A, so a full-scale sine reads 1.0; a constant offset d reads
// d in bin 0. Off-centre tones spread over neighbouring bins as the window dictates (at most
// 1.42 dB lower at the peak with the Hann window). Complex values carry the same scale.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace bassengine {

// The option bits of an FFT request.
inline constexpr std::uint32_t kFftIndividual = 0x10; // BASS_DATA_FFT_INDIVIDUAL
inline constexpr std::uint32_t kFftNoWindow = 0x20;   // BASS_DATA_FFT_NOWINDOW
inline constexpr std::uint32_t kFftRemoveDc = 0x40;   // BASS_DATA_FFT_REMOVEDC
inline constexpr std::uint32_t kFftComplex = 0x80;    // BASS_DATA_FFT_COMPLEX
inline constexpr std::uint32_t kFftNyquist = 0x100;   // BASS_DATA_FFT_NYQUIST
inline constexpr std::uint32_t kFftOptionMask = 0x1F0;

// Number of real samples (M) that a BASS_DATA_FFTxxx flag selects, or nothing when it is not an
// FFT request or has bits that are neither a size nor an FFT option (BASS_DATA_NOREMOVE is left
// to the caller: mask it off first).
std::optional<std::size_t> fftSamplesForFlag(std::uint32_t flag);

// Floats an FFT request writes for a channel count.
std::size_t fftOutputFloats(std::size_t fftSamples, std::uint32_t channels, std::uint32_t options);

// frames: M frames of interleaved float samples with the given channel count, oldest first, of
// which the first `available` are data; out: fftOutputFloats() values.
void computeSpectrum(const float* frames, std::size_t available, std::uint32_t channels,
                     std::size_t fftSamples, float* out, std::uint32_t options = 0);

} // namespace bassengine
