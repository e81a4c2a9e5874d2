#include "audio/FftSize.h"

#include "audio/BassApi.h"

namespace ondavix {
namespace {

constexpr std::uint32_t kFirstFftFlag = 0x80000000u; // BASS_DATA_FFT256
constexpr std::uint32_t kFlagCount = 8;
constexpr std::uint32_t kSmallestFftSize = 128;

} // namespace

std::optional<std::uint32_t> FftSizeForFlag(std::uint32_t flag) {
    if (flag < kFirstFftFlag || flag - kFirstFftFlag >= kFlagCount) {
        return std::nullopt;
    }
    return kSmallestFftSize << (flag - kFirstFftFlag);
}

std::uint32_t SampleBytes(std::uint32_t channelFlags) {
    if (channelFlags & kBassSampleFloat) return 4;
    return (channelFlags & kBassSample8Bits) ? 1 : 2;
}

std::uint32_t BufferChunkSize(std::uint32_t fftSize, std::uint32_t channels, std::uint32_t bytesPerSample) {
    // Unsigned 32-bit products wrap; no promotion to a signed type can overflow here.
    return static_cast<std::uint32_t>(fftSize * std::uint32_t{2}) * channels * bytesPerSample;
}

std::uint32_t WasapiChunkSize(std::uint32_t fftSize, std::uint32_t channels) {
    return BufferChunkSize(fftSize, channels, 4);
}

} // namespace ondavix
