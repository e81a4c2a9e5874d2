#pragma once
// The BASS FFT flags a view accepts, the FFT sizes they select, and the bytes of source samples one
// FFT consumes. An FFT of fftSize values is computed from 2 * fftSize samples per channel.
#include <cstdint>
#include <optional>

namespace ondavix {

// 0x80000000 (BASS_DATA_FFT256) .. 0x80000007 (BASS_DATA_FFT32768) give 128 .. 16384 values;
// any other flag gives nothing.
std::optional<std::uint32_t> FftSizeForFlag(std::uint32_t flag);

// fftSize * 2 * channels * (4 for float samples, else 2), in 32-bit unsigned arithmetic (wraps).
// Non-float channels count 2 bytes a sample whatever their resolution.
std::uint32_t BufferChunkSize(std::uint32_t fftSize, std::uint32_t channels, bool floatSamples);

// A WASAPI device delivers 4 bytes a sample whatever its format.
std::uint32_t WasapiChunkSize(std::uint32_t fftSize, std::uint32_t channels);

} // namespace ondavix
