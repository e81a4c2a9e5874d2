#pragma once
// The DXBC container a compiled Direct3D 10/11 shader travels in, checked the way the Windows
// runtime checks it before it makes a shader: header, chunk table, the chunks a shader needs and
// the checksum. Wine's runtime does not check the checksum, so a blob that only ever ran there
// may still be one that Windows refuses; the build runs this over every blob it embeds.
//
// Layout (little-endian): "DXBC", a 16-byte checksum, a version (1), the container's total size,
// the chunk count, then one 32-bit offset per chunk; each chunk is a four-character kind, its data
// size and its data. The checksum is an MD5 variant over bytes 20 to the end.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace ondavix {

enum class DxbcFault : std::uint8_t {
    None,
    TooShort,              // shorter than the fixed header
    Magic,                 // does not start with "DXBC"
    Version,               // the version field is not 1
    TotalSize,             // the size field differs from the file's size
    ChunkCount,            // the offset table does not fit in the file
    ChunkOffset,           // a chunk header starts inside the header/offset table or past the end
    ChunkSize,             // a chunk's data runs past the end
    MissingInputSignature, // no ISGN or ISG1
    MissingOutputSignature,// no OSGN, OSG1 or OSG5
    MissingCode,           // no SHDR or SHEX
    Checksum,              // the stored checksum is not the one of the contents
};

struct DxbcVerdict {
    DxbcFault fault = DxbcFault::None;
    std::string detail; // what is wrong, with the numbers; empty when the container is fine

    bool Accepted() const { return fault == DxbcFault::None; }
};

using Digest16 = std::array<std::uint8_t, 16>;

// The container checksum of bytes [20, end) of a container of at least 20 bytes, as it is stored
// at bytes 4 to 19.
Digest16 DxbcChecksum(std::span<const std::uint8_t> container);

// Plain MD5 (RFC 1321). The container checksum shares its block function and differs only in how
// the last block carries the length.
Digest16 Md5(std::span<const std::uint8_t> message);

// The first fault found, in the order of the layout: header, offset table, chunks, the chunks a
// shader needs, then the checksum.
DxbcVerdict CheckShaderContainer(std::span<const std::uint8_t> container);

} // namespace ondavix
