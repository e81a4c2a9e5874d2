// The shader container checker against a real compiled shader and copies of it broken in the ways a
// bad build step, a truncated write or a wrong patch would break it. The good blob's checksum is the
// one its compiler stored in it; plain MD5, whose block function the checksum shares, is checked
// against the test suite published with it (RFC 1321, appendix A.5).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "d3d/dxbc-check/DxbcContainer.h"

namespace ondavix {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFixture() {
    std::ifstream in(ONDAVIX_DXBC_FIXTURE, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixture's layout, read off the file once (a vs_4_0/ps_5_0 era container with five chunks).
constexpr std::size_t kFixtureSize = 540;
constexpr std::uint32_t kFixtureChunks = 5;
constexpr std::size_t kInputSignatureAt = 0x34;  // ISGN
constexpr std::size_t kOutputSignatureAt = 0x88; // OSGN
constexpr std::size_t kCodeAt = 0x124;           // SHDR, 0x54 bytes of code
constexpr std::size_t kLastChunkAt = 0x180;      // STAT, 0x94 bytes, ends the file

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::string Hex(const std::uint8_t* p, std::size_t n) {
    std::string s;
    char buf[3];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", p[i]);
        s += buf;
    }
    return s;
}

class DxbcContainerTest : public ::testing::Test {
protected:
    void SetUp() override {
        good = ReadFixture();
        ASSERT_EQ(good.size(), kFixtureSize) << ONDAVIX_DXBC_FIXTURE;
        ASSERT_EQ(std::memcmp(good.data() + kInputSignatureAt, "ISGN", 4), 0);
        ASSERT_EQ(std::memcmp(good.data() + kOutputSignatureAt, "OSGN", 4), 0);
        ASSERT_EQ(std::memcmp(good.data() + kCodeAt, "SHDR", 4), 0);
        ASSERT_EQ(std::memcmp(good.data() + kLastChunkAt, "STAT", 4), 0);
    }
    Bytes good;
};

TEST_F(DxbcContainerTest, TheCompilersBlobIsAcceptedWithTheChecksumItCarries) {
    const DxbcVerdict verdict = CheckShaderContainer(good);
    EXPECT_TRUE(verdict.Accepted()) << verdict.detail;
    const Digest16 computed = DxbcChecksum(good);
    EXPECT_EQ(Hex(computed.data(), 16), Hex(good.data() + 4, 16));
    EXPECT_EQ(Hex(good.data() + 4, 16), "689bab9c192e501185ede3c5a092744c");
}

struct Corruption {
    const char* name;
    std::function<void(Bytes&)> apply;
    DxbcFault expected;
};

TEST_F(DxbcContainerTest, EachCorruptedCopyIsRefusedWithItsReason) {
    const Corruption cases[] = {
        {"a byte of the code flipped", [](Bytes& b) { b[kCodeAt + 8 + 0x20] ^= 0x01; }, DxbcFault::Checksum},
        {"a byte of the checksum flipped", [](Bytes& b) { b[4] ^= 0x80; }, DxbcFault::Checksum},
        {"the last byte flipped", [](Bytes& b) { b.back() ^= 0xff; }, DxbcFault::Checksum},
        {"size field one too many", [](Bytes& b) { Put32(b, 24, kFixtureSize + 1); }, DxbcFault::TotalSize},
        {"size field zero", [](Bytes& b) { Put32(b, 24, 0); }, DxbcFault::TotalSize},
        {"truncated mid-chunk", [](Bytes& b) { b.resize(300); }, DxbcFault::TotalSize},
        {"truncated inside a chunk header, size field made to match", [](Bytes& b) { b.resize(296); Put32(b, 24, 296); },
         DxbcFault::ChunkOffset},
        {"truncated inside the last chunk, size field made to match",
         [](Bytes& b) { b.resize(kLastChunkAt + 20); Put32(b, 24, kLastChunkAt + 20); }, DxbcFault::ChunkSize},
        {"truncated inside the header", [](Bytes& b) { b.resize(31); }, DxbcFault::TooShort},
        {"empty", [](Bytes& b) { b.clear(); }, DxbcFault::TooShort},
        {"magic changed", [](Bytes& b) { b[3] = 'X'; }, DxbcFault::Magic},
        {"version 2", [](Bytes& b) { Put32(b, 20, 2); }, DxbcFault::Version},
        {"chunk count beyond the file", [](Bytes& b) { Put32(b, 28, 200); }, DxbcFault::ChunkCount},
        {"chunk count 2^32-1", [](Bytes& b) { Put32(b, 28, 0xffffffffu); }, DxbcFault::ChunkCount},
        {"an offset past the end", [](Bytes& b) { Put32(b, 32 + 4 * 3, kFixtureSize + 64); }, DxbcFault::ChunkOffset},
        {"an offset 2^32-4", [](Bytes& b) { Put32(b, 32 + 4 * 3, 0xfffffffcu); }, DxbcFault::ChunkOffset},
        {"an offset whose chunk header would cross the end", [](Bytes& b) { Put32(b, 32 + 4 * 3, kFixtureSize - 4); },
         DxbcFault::ChunkOffset},
        {"an offset into the header", [](Bytes& b) { Put32(b, 32, 4); }, DxbcFault::ChunkOffset},
        {"an offset into the offset table", [](Bytes& b) { Put32(b, 32, 32 + 4 * (kFixtureChunks - 1)); },
         DxbcFault::ChunkOffset},
        {"the code chunk's size past the end", [](Bytes& b) { Put32(b, kCodeAt + 4, 0x1000); }, DxbcFault::ChunkSize},
        {"the last chunk's size one too many", [](Bytes& b) { Put32(b, kLastChunkAt + 4, 0x95); },
         DxbcFault::ChunkSize},
        {"a chunk size of 2^32-1", [](Bytes& b) { Put32(b, kCodeAt + 4, 0xffffffffu); }, DxbcFault::ChunkSize},
        {"input signature missing", [](Bytes& b) { std::memcpy(b.data() + kInputSignatureAt, "XSGN", 4); },
         DxbcFault::MissingInputSignature},
        {"output signature missing", [](Bytes& b) { std::memcpy(b.data() + kOutputSignatureAt, "XSGN", 4); },
         DxbcFault::MissingOutputSignature},
        {"code missing", [](Bytes& b) { std::memcpy(b.data() + kCodeAt, "XHDR", 4); }, DxbcFault::MissingCode},
        {"chunks dropped from the table (only the first two left)", [](Bytes& b) { Put32(b, 28, 2); },
         DxbcFault::MissingCode},
    };
    for (const Corruption& c : cases) {
        Bytes copy = good;
        c.apply(copy);
        const DxbcVerdict verdict = CheckShaderContainer(copy);
        EXPECT_EQ(static_cast<int>(verdict.fault), static_cast<int>(c.expected)) << c.name << ": " << verdict.detail;
        EXPECT_FALSE(verdict.detail.empty()) << c.name;
    }
}

// A container whose signature and code chunks have the newer kinds (ISG1, OSG5, SHEX) is a shader too.
TEST_F(DxbcContainerTest, NewerChunkKindsCountAsTheRequiredOnes) {
    for (const char* output : {"OSG1", "OSG5"}) {
        Bytes copy = good;
        std::memcpy(copy.data() + kInputSignatureAt, "ISG1", 4);
        std::memcpy(copy.data() + kOutputSignatureAt, output, 4);
        std::memcpy(copy.data() + kCodeAt, "SHEX", 4);
        const Digest16 digest = DxbcChecksum(copy);
        std::memcpy(copy.data() + 4, digest.data(), digest.size());
        const DxbcVerdict verdict = CheckShaderContainer(copy);
        EXPECT_TRUE(verdict.Accepted()) << output << ": " << verdict.detail;
    }
}

TEST(Md5, PublishedTestSuite) {
    const struct {
        const char* message;
        const char* digest;
    } suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& entry : suite) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(entry.message);
        const Digest16 d = Md5(std::span<const std::uint8_t>(p, std::strlen(entry.message)));
        EXPECT_EQ(Hex(d.data(), 16), entry.digest) << '"' << entry.message << '"';
    }
}

} // namespace
} // namespace ondavix
