#pragma once
// Conversions between a channel's own sample format (16-bit integer or 32-bit float) and the
// float samples the engine works in. 16-bit values survive the round trip exactly.
#include <cstddef>
#include <cstdint>

namespace bassengine {

void nativeToFloat(const void* src, bool srcIsFloat, std::size_t samples, float* dst);
void floatToNative(const float* src, std::size_t samples, bool dstIsFloat, void* dst);

} // namespace bassengine
