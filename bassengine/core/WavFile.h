#pragma once
// Reads the header of a RIFF WAVE file held in memory: PCM 8-bit unsigned or 16-bit integer, or 32-bit float
// (plain or WAVE_FORMAT_EXTENSIBLE), 1 to 8 channels. The sample data stays where it is.
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

namespace bassengine {

struct WavLayout {
    std::uint32_t sampleRate = 0;
    std::uint32_t channels = 0;
    bool isFloat = false;        // 32-bit float; else integer
    std::uint32_t bitsPerSample = 16; // 8 (unsigned), 16 or 32 (float)
    std::size_t dataOffset = 0;  // first byte of the sample data in the file
    std::size_t dataBytes = 0;   // whole frames only, clipped to the file's end
};

enum class WavError {
    NotWave,           // not a RIFF WAVE file, or its chunks are broken
    UnsupportedFormat, // a WAVE file whose sample format is not 8- or 16-bit PCM or 32-bit float
};

std::variant<WavLayout, WavError> parseWav(std::span<const std::uint8_t> file);

} // namespace bassengine
