#pragma once
// Bit patterns of floats, for values whose exact 32-bit encoding is part of the contract.
#include <bit>
#include <cstdint>

namespace ondavix::testing {

inline std::uint32_t Bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

inline float FromBits(std::uint32_t bits) {
    return std::bit_cast<float>(bits);
}

} // namespace ondavix::testing
