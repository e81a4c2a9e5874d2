#pragma once
// A user stream for tests: stereo float samples of a 1 kHz sine at full scale, continuous from one
// call to the next. Pass SineStreamProc as the stream procedure and a SineStream as its user data.
#include <windows.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace ondavix::test {

struct SineStream {
    std::uint32_t rate = 44100;
    std::atomic<std::uint64_t> frame{0};
};

inline DWORD CALLBACK SineStreamProc(DWORD /*stream*/, void* buffer, DWORD length, void* user)
{
    auto& sine = *static_cast<SineStream*>(user);
    auto* out = static_cast<float*>(buffer);
    for (DWORD i = 0; i < length / 8; ++i) {
        const std::uint64_t f = sine.frame++;
        out[2 * i] = out[2 * i + 1] = static_cast<float>(
            std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(f % sine.rate) / sine.rate));
    }
    return length;
}

// The same sine as unsigned 8-bit stereo samples (BASS_SAMPLE_8BITS, 128 is silence).
inline DWORD CALLBACK EightBitSineStreamProc(DWORD /*stream*/, void* buffer, DWORD length, void* user)
{
    auto& sine = *static_cast<SineStream*>(user);
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (DWORD i = 0; i < length / 2; ++i) {
        const std::uint64_t f = sine.frame++;
        const double s = std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(f % sine.rate) / sine.rate);
        out[2 * i] = out[2 * i + 1] = static_cast<std::uint8_t>(128 + std::lround(127.0 * s));
    }
    return length;
}

} // namespace ondavix::test
