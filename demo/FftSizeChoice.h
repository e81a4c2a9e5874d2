#pragma once
// The FFT sizes the demo offers, in list order: the item text is the number of values per
// frame that the BASS flag selects.
#include <array>
#include <cstdint>
#include <optional>

namespace quellmoor {

struct FftSizeItem {
    const wchar_t* text;
    std::uint32_t bassFlag;
};

inline constexpr std::array<FftSizeItem, 8> kFftSizeItems{{
    {L"128", 0x80000000u},
    {L"256", 0x80000001u},
    {L"512", 0x80000002u},
    {L"1024", 0x80000003u},
    {L"2048", 0x80000004u},
    {L"4096 (default)", 0x80000005u},
    {L"8192", 0x80000006u},
    {L"16384", 0x80000007u},
}};

// The demo runs its views with 4096 values per frame unless the user picks another size.
inline constexpr int kDefaultFftSizeItem = 5;

// The flag of a list item; none for "no item selected" (-1) or anything out of range.
inline std::optional<std::uint32_t> FftFlagOfItem(int item)
{
    if (item < 0 || item >= static_cast<int>(kFftSizeItems.size()))
        return std::nullopt;
    return kFftSizeItems[static_cast<std::size_t>(item)].bassFlag;
}

} // namespace quellmoor
