#pragma once
// The bytes of the buffers and textures the views' renderers hold on their devices, counted as
// they are made and released: the vertex buffers, the history rings with their upload lines and
// the swap chains' back buffers (4 bytes a pixel a sample). Shader constants and state objects, a
// few hundred bytes a renderer, are left out. For benchmarks and diagnostics.
#include <cstdint>

namespace ondavix {

// All renderers of the process together.
std::uint64_t DeviceBytesInUse();

// Counts `bytes` for as long as it lives.
class CountedDeviceBytes {
public:
    explicit CountedDeviceBytes(std::uint64_t bytes);
    ~CountedDeviceBytes();
    CountedDeviceBytes(const CountedDeviceBytes&) = delete;
    CountedDeviceBytes& operator=(const CountedDeviceBytes&) = delete;

private:
    std::uint64_t bytes_;
};

} // namespace ondavix
