#pragma once
// The BASS FFT flags a view accepts, the FFT sizes they select, and the bytes of source samples one
// FFT consumes. An FFT of fftSize values is computed from 2 * fftSize samples per channel.
#include <cstdint>
#include <optional>

namespace ondavix {

// 0x80000000 (BASS_DATA_FFT256) .. 0x80000007 (BASS_DATA_FFT32768) give 128 .. 16384 values;
// any other flag gives nothing.
std::optional<std::uint32_t> FftSizeForFlag(std::uint32_t flag);

// The bytes of one sample of a BASS channel with these flags: 4 for BASS_SAMPLE_FLOAT, 1 for
// BASS_SAMPLE_8BITS, else 2 (16-bit).
std::uint32_t SampleBytes(std::uint32_t channelFlags);

// fftSize * 2 * channels * bytesPerSample, in 32-bit unsigned arithmetic (wraps).
std::uint32_t BufferChunkSize(std::uint32_t fftSize, std::uint32_t channels, std::uint32_t bytesPerSample);

// A WASAPI device delivers 4 bytes a sample whatever its format.
std::uint32_t WasapiChunkSize(std::uint32_t fftSize, std::uint32_t channels);

} // namespace ondavix
