#pragma once
// An error's result code as its hex HRESULT ("0x80070057") or "none", so that a failed comparison
// reads as the platform's codes are written.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace ondavix::test {

inline std::string ResultCodeText(std::optional<std::int32_t> code)
{
    if (!code) return "none";
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(static_cast<std::uint32_t>(*code)));
    return text;
}

inline std::string ResultCodeText(HRESULT code) { return ResultCodeText(std::optional<std::int32_t>(code)); }

} // namespace ondavix::test
