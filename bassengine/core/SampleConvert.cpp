#include "SampleConvert.h"

#include <cmath>
#include <cstring>

namespace bassengine {

void nativeToFloat(const void* src, std::size_t sampleBytes, std::size_t samples, float* dst)
{
    const auto* bytes = static_cast<const std::uint8_t*>(src);
    if (sampleBytes == 4) {
        std::memcpy(dst, src, samples * sizeof(float));
    } else if (sampleBytes == 1) {
        for (std::size_t i = 0; i < samples; ++i)
            dst[i] = (static_cast<float>(bytes[i]) - 128.0f) / 128.0f;
    } else {
        for (std::size_t i = 0; i < samples; ++i) {
            std::int16_t v;
            std::memcpy(&v, bytes + 2 * i, 2); // the source may be unaligned
            dst[i] = static_cast<float>(v) / 32768.0f;
        }
    }
}

void floatToNative(const float* src, std::size_t samples, std::size_t sampleBytes, void* dst)
{
    auto* bytes = static_cast<std::uint8_t*>(dst);
    if (sampleBytes == 4) {
        std::memcpy(dst, src, samples * sizeof(float));
    } else if (sampleBytes == 1) {
        for (std::size_t i = 0; i < samples; ++i) {
            float s = src[i] * 128.0f + 128.0f;
            s = s > 255.0f ? 255.0f : (s < 0.0f ? 0.0f : s);
            bytes[i] = static_cast<std::uint8_t>(std::lround(s));
        }
    } else {
        for (std::size_t i = 0; i < samples; ++i) {
            float s = src[i] * 32768.0f;
            s = s > 32767.0f ? 32767.0f : (s < -32768.0f ? -32768.0f : s);
            const auto v = static_cast<std::int16_t>(std::lround(s));
            std::memcpy(bytes + 2 * i, &v, 2);
        }
    }
}

void floatToFixed824(const float* src, std::size_t samples, void* dst)
{
    auto* bytes = static_cast<std::uint8_t*>(dst);
    for (std::size_t i = 0; i < samples; ++i) {
        // 8.24: 1.0 is 1 << 24; the 8 integer bits hold values up to +-128.
        double s = static_cast<double>(src[i]) * 16777216.0;
        s = s > 2147483647.0 ? 2147483647.0 : (s < -2147483648.0 ? -2147483648.0 : s);
        const auto v = static_cast<std::int32_t>(std::llround(s));
        std::memcpy(bytes + 4 * i, &v, 4);
    }
}

} // namespace bassengine
