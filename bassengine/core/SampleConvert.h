#pragma once
// Conversions between a channel's own sample format and the float samples the engine works in:
// 8-bit unsigned (BASS_SAMPLE_8BITS, 128 = silence), 16-bit signed, 32-bit float, given by the
// bytes a sample takes (1, 2 or 4). 8- and 16-bit values survive the round trip exactly. 8.24
// fixed point (BASS_DATA_FIXED) is an output format only.
#include <cstddef>
#include <cstdint>

namespace bassengine {

void nativeToFloat(const void* src, std::size_t sampleBytes, std::size_t samples, float* dst);
void floatToNative(const float* src, std::size_t samples, std::size_t sampleBytes, void* dst);
void floatToFixed824(const float* src, std::size_t samples, void* dst);

// The former two-format forms: float or 16-bit.
inline void nativeToFloat(const void* src, bool srcIsFloat, std::size_t samples, float* dst)
{
    nativeToFloat(src, std::size_t{srcIsFloat ? 4u : 2u}, samples, dst);
}
inline void floatToNative(const float* src, std::size_t samples, bool dstIsFloat, void* dst)
{
    floatToNative(src, samples, std::size_t{dstIsFloat ? 4u : 2u}, dst);
}

} // namespace bassengine
