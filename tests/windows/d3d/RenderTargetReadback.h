#pragma once
// Test helper: the pixels of the render target bound on a context, read back through a staging
// texture (a multisampled target is resolved first). Read before Present: the swap chain
// discards its buffer when it presents.
#include <windows.h>
#include <d3d11.h>

#include <array>
#include <cstdint>
#include <vector>

namespace ondavix::test {

using Rgba8 = std::array<std::uint8_t, 4>;

struct PixelImage {
    UINT width = 0;
    UINT height = 0;
    std::vector<Rgba8> pixels; // row by row from the top

    const Rgba8& At(UINT x, UINT y) const { return pixels.at(static_cast<std::size_t>(y) * width + x); }
};

// Throws std::runtime_error when no R8G8B8A8 target is bound or a Direct3D step fails.
PixelImage ReadBackRenderTarget(ID3D11DeviceContext* context);

} // namespace ondavix::test
