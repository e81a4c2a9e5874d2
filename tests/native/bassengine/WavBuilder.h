#pragma once
// Builds WAV files in memory for the tests: a header of the wanted kind and the samples.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace bassengine_test {

struct WavSpec {
    std::uint16_t format = 1; // 1 PCM, 3 float, 0xFFFE extensible
    std::uint16_t subFormat = 1;
    std::uint16_t channels = 2;
    std::uint32_t rate = 44100;
    std::uint16_t bits = 16;
    bool extraChunk = false; // a LIST chunk of odd size before the data
};

inline void put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void putTag(std::vector<std::uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

inline std::vector<std::uint8_t> makeWav(const WavSpec& wav, const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> out;
    putTag(out, "RIFF");
    put32(out, 0); // patched below
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    const bool extensible = wav.format == 0xFFFE;
    put32(out, extensible ? 40 : 16);
    put16(out, wav.format);
    put16(out, wav.channels);
    put32(out, wav.rate);
    put32(out, wav.rate * wav.channels * wav.bits / 8);
    put16(out, static_cast<std::uint16_t>(wav.channels * wav.bits / 8));
    put16(out, wav.bits);
    if (extensible) {
        put16(out, 22);
        put16(out, wav.bits);
        put32(out, 3);
        put16(out, wav.subFormat);
        static const std::uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        out.insert(out.end(), guidTail, guidTail + 14);
    }
    if (wav.extraChunk) {
        putTag(out, "LIST");
        put32(out, 3);
        out.insert(out.end(), {'a', 'b', 'c', 0});
    }
    putTag(out, "data");
    put32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    const auto riffSize = static_cast<std::uint32_t>(out.size() - 8);
    std::memcpy(out.data() + 4, &riffSize, 4);
    return out;
}

// Interleaved float samples as the bytes of a 16-bit or 32-bit-float data chunk.
inline std::vector<std::uint8_t> sampleBytes(const std::vector<float>& samples, bool asFloat)
{
    std::vector<std::uint8_t> out;
    for (float s : samples) {
        if (asFloat) {
            std::uint32_t bits;
            std::memcpy(&bits, &s, 4);
            put32(out, bits);
        } else {
            put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(s * 32767.0f)));
        }
    }
    return out;
}

} // namespace bassengine_test
