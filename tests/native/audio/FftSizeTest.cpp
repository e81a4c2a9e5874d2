#include <gtest/gtest.h>

#include <utility>

#include <cstdint>
#include <optional>

#include "audio/FftSize.h"

namespace ondavix {
namespace {

TEST(FftSizeForFlag, EightBassFlagsSelectTheSizes) {
    const std::uint32_t sizes[] = {128, 256, 512, 1024, 2048, 4096, 8192, 16384};
    for (std::uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(FftSizeForFlag(0x80000000u + i), std::optional<std::uint32_t>(sizes[i])) << i;
    }
    for (const std::uint32_t flag : {0u, 1u, 0x7FFFFFFFu, 0x80000008u, 0x80000010u, 0xFFFFFFFFu}) {
        EXPECT_EQ(FftSizeForFlag(flag), std::nullopt) << std::hex << flag;
    }
}

struct ChunkCase {
    std::uint32_t fftSize, channels;
    std::uint32_t bytesPerSample;
    std::uint32_t bytes;
};

TEST(BufferChunkSize, BytesOfSamplesForOneFft) {
    const ChunkCase cases[] = {
        {16384, 2, 4, 262144},
        {2048, 2, 2, 16384},
        {2048, 1, 4, 16384},
        {128, 6, 2, 3072},
        {2048, 2, 1, 8192},                 // 8-bit stereo
        {2048, 0, 4, 0},                    // a channel without information
        {16384, 0x10000, 4, 0},             // 2^33 wraps to 0
        {16384, 0x10001, 2, 65536},         // wraps modulo 2^32
    };
    for (const ChunkCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fftSize << " x " << c.channels << " x " << c.bytesPerSample);
        EXPECT_EQ(BufferChunkSize(c.fftSize, c.channels, c.bytesPerSample), c.bytes);
    }
}

TEST(SampleBytes, FollowsTheChannelsSampleFlags) {
    // BASS_SAMPLE_8BITS is 1, BASS_SAMPLE_FLOAT 0x100; neither means 16-bit.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0, 2}, {0x100, 4}, {1, 1}, {0x200000 | 1, 1}, {0x200000, 2}, {0x100 | 0x200000, 4}};
    for (const auto& [flags, bytes] : cases) EXPECT_EQ(SampleBytes(flags), bytes) << std::hex << flags;
}

TEST(WasapiChunkSize, AlwaysFourBytesASample) {
    EXPECT_EQ(WasapiChunkSize(2048, 2), 32768u);
    EXPECT_EQ(WasapiChunkSize(16384, 2), 262144u);
    EXPECT_EQ(WasapiChunkSize(0xFFFFFFFFu, 0xFFFFFFFFu), 8u); // (-1) * 2 * (-1) * 4 modulo 2^32
}

} // namespace
} // namespace ondavix
