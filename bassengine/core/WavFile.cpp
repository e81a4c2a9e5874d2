#include "WavFile.h"

#include <cstring>

namespace bassengine {

namespace {

std::uint16_t read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t read32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

} // namespace

std::variant<WavLayout, WavError> parseWav(std::span<const std::uint8_t> file)
{
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        return WavError::NotWave;
    WavLayout layout;
    bool haveFormat = false;
    std::uint16_t bits = 0;
    std::uint16_t format = 0;
    std::size_t pos = 12;
    while (pos + 8 <= file.size()) {
        const std::uint8_t* chunk = file.data() + pos;
        const std::size_t chunkSize = read32(chunk + 4);
        const std::size_t bodyStart = pos + 8;
        const std::size_t bodyAvailable = file.size() - bodyStart;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16 || chunkSize > bodyAvailable)
                return WavError::NotWave;
            const std::uint8_t* body = chunk + 8;
            format = read16(body);
            layout.channels = read16(body + 2);
            layout.sampleRate = read32(body + 4);
            bits = read16(body + 14);
            if (format == kFormatExtensible) {
                if (chunkSize < 40)
                    return WavError::NotWave;
                format = read16(body + 24); // first two bytes of the sub-format GUID
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                return WavError::NotWave;
            const bool pcm16 = format == kFormatPcm && (bits == 16 || bits == 8);
            const bool float32 = format == kFormatFloat && bits == 32;
            if ((!pcm16 && !float32) || layout.channels < 1 || layout.channels > 8 || layout.sampleRate == 0)
                return WavError::UnsupportedFormat;
            layout.isFloat = float32;
            layout.bitsPerSample = bits;
            layout.dataOffset = bodyStart;
            // Writers that stream leave the size open (0 or 0xFFFFFFFF): take what the file holds.
            std::size_t bytes = chunkSize;
            if (bytes == 0 || bytes > bodyAvailable)
                bytes = bodyAvailable;
            const std::size_t frameBytes = layout.channels * (bits / 8u);
            layout.dataBytes = bytes - bytes % frameBytes;
            return layout;
        }
        // Chunks are padded to even sizes.
        const std::size_t advance = 8 + chunkSize + (chunkSize & 1);
        if (advance > file.size() - pos)
            break;
        pos += advance;
    }
    return WavError::NotWave;
}

} // namespace bassengine
