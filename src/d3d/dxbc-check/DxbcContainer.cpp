#include "d3d/dxbc-check/DxbcContainer.h"

#include <algorithm>
#include <cstring>

namespace ondavix {
namespace {

constexpr std::size_t kChecksumStart = 20; // version field onwards
constexpr std::size_t kHeaderSize = 32;    // up to and with the chunk count
constexpr std::size_t kChunkHeaderSize = 8;

std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void WriteU32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// ---- The MD5 block function (RFC 1321, section 3.4). -------------------------------------------

constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

std::uint32_t RotateLeft(std::uint32_t v, int n) {
    return (v << n) | (v >> (32 - n));
}

struct Md5State {
    std::uint32_t a = 0x67452301;
    std::uint32_t b = 0xefcdab89;
    std::uint32_t c = 0x98badcfe;
    std::uint32_t d = 0x10325476;

    void Block(const std::uint8_t* block) {
        std::uint32_t x[16];
        for (int i = 0; i < 16; ++i) {
            x[i] = ReadU32(std::span<const std::uint8_t>(block, 64), static_cast<std::size_t>(4 * i));
        }
        std::uint32_t aa = a, bb = b, cc = c, dd = d;
        for (int i = 0; i < 64; ++i) {
            const int round = i / 16;
            std::uint32_t f = 0;
            int word = 0;
            switch (round) {
            case 0:
                f = (bb & cc) | (~bb & dd);
                word = i;
                break;
            case 1:
                f = (bb & dd) | (cc & ~dd);
                word = (5 * i + 1) % 16;
                break;
            case 2:
                f = bb ^ cc ^ dd;
                word = (3 * i + 5) % 16;
                break;
            default:
                f = cc ^ (bb | ~dd);
                word = (7 * i) % 16;
                break;
            }
            const std::uint32_t rotated = bb + RotateLeft(aa + f + x[word] + kSine[i], kShift[round][i % 4]);
            aa = dd;
            dd = cc;
            cc = bb;
            bb = rotated;
        }
        a += aa;
        b += bb;
        c += cc;
        d += dd;
    }

    Digest16 Digest() const {
        Digest16 out{};
        WriteU32(out.data(), a);
        WriteU32(out.data() + 4, b);
        WriteU32(out.data() + 8, c);
        WriteU32(out.data() + 12, d);
        return out;
    }
};

std::string Hex(std::span<const std::uint8_t> bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (const std::uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

std::string KindText(std::uint32_t kind) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>(kind >> (8 * i));
        s += (c >= 0x20 && c < 0x7f) ? c : '?';
    }
    return s;
}

constexpr std::uint32_t FourCc(const char (&s)[5]) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[0])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[3])) << 24;
}

DxbcVerdict Fault(DxbcFault fault, std::string detail) {
    return DxbcVerdict{fault, std::move(detail)};
}

} // namespace

Digest16 Md5(std::span<const std::uint8_t> message) {
    Md5State state;
    const std::size_t whole = message.size() / 64;
    for (std::size_t i = 0; i < whole; ++i) state.Block(message.data() + 64 * i);
    const std::size_t left = message.size() % 64;
    std::uint8_t tail[128] = {};
    if (left > 0) std::memcpy(tail, message.data() + 64 * whole, left);
    tail[left] = 0x80;
    const std::size_t tailSize = left < 56 ? 64 : 128;
    const std::uint64_t bits = static_cast<std::uint64_t>(message.size()) * 8;
    WriteU32(tail + tailSize - 8, static_cast<std::uint32_t>(bits));
    WriteU32(tail + tailSize - 4, static_cast<std::uint32_t>(bits >> 32));
    for (std::size_t at = 0; at < tailSize; at += 64) state.Block(tail + at);
    return state.Digest();
}

// The container's variant: the last block starts with the message's length in bits (32 bits) and
// ends with (bits >> 2) | 1 instead of MD5's 64-bit length; the rest left over goes between them.
// When that rest leaves no room for both (56 bytes or more), it goes in a block of its own, padded
// as MD5 pads, and a block of the two length words alone follows.
Digest16 DxbcChecksum(std::span<const std::uint8_t> container) {
    const std::span<const std::uint8_t> message = container.subspan(std::min(container.size(), kChecksumStart));
    Md5State state;
    const std::size_t whole = message.size() / 64;
    for (std::size_t i = 0; i < whole; ++i) state.Block(message.data() + 64 * i);
    const std::size_t left = message.size() % 64;
    const std::uint8_t* rest = message.data() + 64 * whole;
    const std::uint32_t bits = static_cast<std::uint32_t>(message.size() * 8);
    const std::uint32_t closing = (bits >> 2) | 1;
    std::uint8_t last[64] = {};
    if (left >= 56) {
        std::uint8_t padded[64] = {};
        std::memcpy(padded, rest, left);
        padded[left] = 0x80;
        state.Block(padded);
    } else {
        if (left > 0) std::memcpy(last + 4, rest, left);
        last[4 + left] = 0x80;
    }
    WriteU32(last, bits);
    WriteU32(last + 60, closing);
    state.Block(last);
    return state.Digest();
}

DxbcVerdict CheckShaderContainer(std::span<const std::uint8_t> bytes) {
    const std::size_t size = bytes.size();
    if (size < kHeaderSize) {
        return Fault(DxbcFault::TooShort, std::to_string(size) + " bytes, shorter than the 32-byte header");
    }
    if (std::memcmp(bytes.data(), "DXBC", 4) != 0) {
        return Fault(DxbcFault::Magic, "does not start with \"DXBC\" (starts with \"" + KindText(ReadU32(bytes, 0)) + "\")");
    }
    const std::uint32_t version = ReadU32(bytes, 20);
    if (version != 1) return Fault(DxbcFault::Version, "version field is " + std::to_string(version) + ", not 1");
    const std::uint32_t total = ReadU32(bytes, 24);
    if (total != size) {
        return Fault(DxbcFault::TotalSize, "size field says " + std::to_string(total) + " bytes, the file has " +
                                               std::to_string(size));
    }
    const std::uint32_t count = ReadU32(bytes, 28);
    const std::uint64_t tableEnd = kHeaderSize + 4ull * count;
    if (tableEnd > size) {
        return Fault(DxbcFault::ChunkCount, std::to_string(count) + " chunks: their offset table ends at byte " +
                                                std::to_string(tableEnd) + ", past the end (" + std::to_string(size) + ")");
    }
    bool inputSignature = false;
    bool outputSignature = false;
    bool code = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t offset = ReadU32(bytes, kHeaderSize + 4 * static_cast<std::size_t>(i));
        const std::string which = "chunk " + std::to_string(i) + " at offset " + std::to_string(offset);
        if (offset < tableEnd) {
            return Fault(DxbcFault::ChunkOffset, which + " lies in the header and offset table (which end at " +
                                                     std::to_string(tableEnd) + ")");
        }
        if (static_cast<std::uint64_t>(offset) + kChunkHeaderSize > size) {
            return Fault(DxbcFault::ChunkOffset, which + ": its header runs past the end (" + std::to_string(size) + ")");
        }
        const std::uint32_t kind = ReadU32(bytes, offset);
        const std::uint32_t dataSize = ReadU32(bytes, offset + 4);
        const std::uint64_t end = static_cast<std::uint64_t>(offset) + kChunkHeaderSize + dataSize;
        if (end > size) {
            return Fault(DxbcFault::ChunkSize, which + " (" + KindText(kind) + ", " + std::to_string(dataSize) +
                                                   " bytes) ends at " + std::to_string(end) + ", past the end (" +
                                                   std::to_string(size) + ")");
        }
        inputSignature = inputSignature || kind == FourCc("ISGN") || kind == FourCc("ISG1");
        outputSignature = outputSignature || kind == FourCc("OSGN") || kind == FourCc("OSG1") || kind == FourCc("OSG5");
        code = code || kind == FourCc("SHDR") || kind == FourCc("SHEX");
    }
    if (!inputSignature) return Fault(DxbcFault::MissingInputSignature, "no input signature chunk (ISGN or ISG1)");
    if (!outputSignature) {
        return Fault(DxbcFault::MissingOutputSignature, "no output signature chunk (OSGN, OSG1 or OSG5)");
    }
    if (!code) return Fault(DxbcFault::MissingCode, "no shader code chunk (SHDR or SHEX)");
    const Digest16 computed = DxbcChecksum(bytes);
    if (std::memcmp(computed.data(), bytes.data() + 4, computed.size()) != 0) {
        return Fault(DxbcFault::Checksum, "stored checksum " + Hex(bytes.subspan(4, 16)) + " differs from the contents' " +
                                              Hex(computed));
    }
    return {};
}

} // namespace ondavix
