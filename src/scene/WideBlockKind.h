#pragma once
// Which wide instruction set builds the spectrum vertices a block at a time: none (one vertex at a
// time throughout), AVX2 or AVX-512. Every kind gives the same bits; they differ only in speed.
#include <cstdint>

namespace ondavix {

enum class WideBlockKind : std::uint8_t { None, Avx2, Avx512 };

inline constexpr WideBlockKind kEveryWideBlockKind[] = {WideBlockKind::None, WideBlockKind::Avx2,
                                                        WideBlockKind::Avx512};

constexpr const char* WideBlockName(WideBlockKind kind) {
    switch (kind) {
    case WideBlockKind::Avx2:
        return "AVX2";
    case WideBlockKind::Avx512:
        return "AVX-512";
    case WideBlockKind::None:
        break;
    }
    return "one at a time";
}

} // namespace ondavix
