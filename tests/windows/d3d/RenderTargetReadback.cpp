/*
 * Brings the picture drawn on the GPU into plain memory for tests to inspect. The target in the
 * context's first slot is looked up and checked for its format, reduced to one sample per pixel if
 * needed, copied to a texture the CPU can map and read out row by row. The two intermediate
 * textures take their descriptions from the target's own, so size and format agree along the
 * chain, as the copies require. A failed step ends in an exception naming it, and the ComPtrs
 * release what was obtained until then.
 */
#include "RenderTargetReadback.h"

#include <wrl/client.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace ondavix::test {

using Microsoft::WRL::ComPtr;

namespace {

void Check(HRESULT hr, const char* step)
{
    if (FAILED(hr)) {
        throw std::runtime_error(std::string("read-back: ") + step + " failed");
    }
}

} // namespace

PixelImage ReadBackRenderTarget(ID3D11DeviceContext* context)
{
    ComPtr<ID3D11RenderTargetView> renderTarget;
    context->OMGetRenderTargets(1, &renderTarget, nullptr);
    if (renderTarget == nullptr) {
        throw std::runtime_error("read-back: no render target bound");
    }
    ComPtr<ID3D11Device> device;
    context->GetDevice(&device);

    ComPtr<ID3D11Resource> resource;
    renderTarget->GetResource(&resource);
    ComPtr<ID3D11Texture2D> target;
    Check(resource.As(&target), "render target as texture");
    D3D11_TEXTURE2D_DESC desc{};
    target->GetDesc(&desc);
    if (desc.Format != DXGI_FORMAT_R8G8B8A8_UNORM) {
        throw std::runtime_error("read-back: render target is not R8G8B8A8_UNORM");
    }

    ComPtr<ID3D11Texture2D> singleSampled = target;
    if (desc.SampleDesc.Count > 1) {
        D3D11_TEXTURE2D_DESC resolvedDesc = desc;
        resolvedDesc.SampleDesc.Count = 1;
        resolvedDesc.SampleDesc.Quality = 0;
        resolvedDesc.Usage = D3D11_USAGE_DEFAULT;
        resolvedDesc.BindFlags = 0;
        resolvedDesc.CPUAccessFlags = 0;
        resolvedDesc.MiscFlags = 0;
        // Taking the address of a ComPtr releases what it held; the texture itself lives on
        // through target, which the resolve below still reads.
        Check(device->CreateTexture2D(&resolvedDesc, nullptr, &singleSampled), "resolve texture");
        context->ResolveSubresource(singleSampled.Get(), 0, target.Get(), 0, desc.Format);
    }

    D3D11_TEXTURE2D_DESC stagingDesc = desc;
    stagingDesc.SampleDesc.Count = 1;
    stagingDesc.SampleDesc.Quality = 0;
    stagingDesc.Usage = D3D11_USAGE_STAGING;
    stagingDesc.BindFlags = 0;
    stagingDesc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    stagingDesc.MiscFlags = 0;
    ComPtr<ID3D11Texture2D> staging;
    Check(device->CreateTexture2D(&stagingDesc, nullptr, &staging), "staging texture");
    context->CopyResource(staging.Get(), singleSampled.Get());

    D3D11_MAPPED_SUBRESOURCE mapped{};
    // Without the do-not-wait flag, Map blocks until the GPU has finished the copy queued above.
    Check(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped), "map staging texture");
    PixelImage image;
    image.width = desc.Width;
    image.height = desc.Height;
    image.pixels.resize(static_cast<std::size_t>(desc.Width) * desc.Height);
    // RowPitch is the driver's row stride and may exceed the pixel bytes: a row 200 pixels wide
    // holds 800 bytes, yet the next may start 1024 bytes on. Copying row by row drops the padding.
    for (UINT row = 0; row < desc.Height; ++row) {
        std::memcpy(&image.pixels[static_cast<std::size_t>(row) * desc.Width],
                    static_cast<const std::uint8_t*>(mapped.pData) + static_cast<std::size_t>(row) * mapped.RowPitch,
                    static_cast<std::size_t>(desc.Width) * sizeof(Rgba8));
    }
    context->Unmap(staging.Get(), 0);
    return image;
}

} // namespace ondavix::test
