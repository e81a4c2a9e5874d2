#include "SampleConvert.h"

#include <cmath>
#include <cstring>

namespace bassengine {

void nativeToFloat(const void* src, bool srcIsFloat, std::size_t samples, float* dst)
{
    if (srcIsFloat) {
        std::memcpy(dst, src, samples * sizeof(float));
        return;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(src);
    for (std::size_t i = 0; i < samples; ++i) {
        std::int16_t v;
        std::memcpy(&v, bytes + 2 * i, 2); // the source may be unaligned
        dst[i] = static_cast<float>(v) / 32768.0f;
    }
}

void floatToNative(const float* src, std::size_t samples, bool dstIsFloat, void* dst)
{
    if (dstIsFloat) {
        std::memcpy(dst, src, samples * sizeof(float));
        return;
    }
    auto* bytes = static_cast<std::uint8_t*>(dst);
    for (std::size_t i = 0; i < samples; ++i) {
        float s = src[i] * 32768.0f;
        s = s > 32767.0f ? 32767.0f : (s < -32768.0f ? -32768.0f : s);
        const auto v = static_cast<std::int16_t>(std::lround(s));
        std::memcpy(bytes + 2 * i, &v, 2);
    }
}

} // namespace bassengine
