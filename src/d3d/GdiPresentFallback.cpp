#include "d3d/GdiPresentFallback.h"

namespace ondavix {

using Microsoft::WRL::ComPtr;

namespace {

bool RunningUnderWine()
{
    static const bool underWine = [] {
        HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return underWine;
}

bool IsChildWindow(HWND window)
{
    return window != nullptr && IsWindow(window) && (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0;
}

} // namespace

std::unique_ptr<TGdiPresentFallback> TGdiPresentFallback::CreateIfNeeded(HWND window)
{
    if (!RunningUnderWine() || !IsChildWindow(window)) {
        return nullptr;
    }
    return std::make_unique<TGdiPresentFallback>(window);
}

TGdiPresentFallback::TGdiPresentFallback(HWND window) : FWindow(window) {}

bool TGdiPresentFallback::PrepareResources(ID3D11Device* device, ID3D11Texture2D* backBuffer)
{
    if (FStagingTexture != nullptr) {
        return true;
    }
    if (FResourcesFailed) {
        return false;
    }
    FResourcesFailed = true;
    D3D11_TEXTURE2D_DESC desc{};
    backBuffer->GetDesc(&desc);
    // The conversion below reads four 8-bit channels in RGBA order.
    if (desc.Format != DXGI_FORMAT_R8G8B8A8_UNORM || desc.Width == 0 || desc.Height == 0) {
        return false;
    }

    D3D11_TEXTURE2D_DESC singleDesc = desc;
    singleDesc.MipLevels = 1;
    singleDesc.ArraySize = 1;
    singleDesc.SampleDesc.Count = 1;
    singleDesc.SampleDesc.Quality = 0;
    singleDesc.Usage = D3D11_USAGE_DEFAULT;
    singleDesc.BindFlags = 0;
    singleDesc.CPUAccessFlags = 0;
    singleDesc.MiscFlags = 0;
    ComPtr<ID3D11Texture2D> resolveTexture;
    if (desc.SampleDesc.Count > 1 && FAILED(device->CreateTexture2D(&singleDesc, nullptr, &resolveTexture))) {
        return false;
    }

    D3D11_TEXTURE2D_DESC stagingDesc = singleDesc;
    stagingDesc.Usage = D3D11_USAGE_STAGING;
    stagingDesc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ComPtr<ID3D11Texture2D> stagingTexture;
    if (FAILED(device->CreateTexture2D(&stagingDesc, nullptr, &stagingTexture))) {
        return false;
    }

    FPixels.assign(static_cast<std::size_t>(desc.Width) * desc.Height, 0);
    FBackBufferDesc = desc;
    FResolveTexture = std::move(resolveTexture);
    FStagingTexture = std::move(stagingTexture);
    FResourcesFailed = false;
    return true;
}

bool TGdiPresentFallback::Capture(ID3D11Device* device, ID3D11DeviceContext* context,
                                  ID3D11RenderTargetView* renderTarget)
{
    FCaptured = false;
    if (device == nullptr || context == nullptr || renderTarget == nullptr) {
        return false;
    }
    ComPtr<ID3D11Resource> resource;
    renderTarget->GetResource(&resource);
    ComPtr<ID3D11Texture2D> backBuffer;
    if (resource == nullptr || FAILED(resource.As(&backBuffer))) {
        return false;
    }
    if (!PrepareResources(device, backBuffer.Get())) {
        return false;
    }
    if (FResolveTexture != nullptr) {
        context->ResolveSubresource(FResolveTexture.Get(), 0, backBuffer.Get(), 0, FBackBufferDesc.Format);
        context->CopyResource(FStagingTexture.Get(), FResolveTexture.Get());
    } else {
        context->CopyResource(FStagingTexture.Get(), backBuffer.Get());
    }
    FCaptured = true;
    return true;
}

bool TGdiPresentFallback::Show(ID3D11DeviceContext* context)
{
    if (!FCaptured || context == nullptr) {
        return false;
    }
    FCaptured = false;

    const UINT width = FBackBufferDesc.Width;
    const UINT height = FBackBufferDesc.Height;
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (FAILED(context->Map(FStagingTexture.Get(), 0, D3D11_MAP_READ, 0, &mapped))) {
        return false;
    }
    for (UINT row = 0; row < height; ++row) {
        const auto* source = static_cast<const std::uint8_t*>(mapped.pData) + static_cast<std::size_t>(row) * mapped.RowPitch;
        std::uint32_t* target = &FPixels[static_cast<std::size_t>(row) * width];
        for (UINT column = 0; column < width; ++column) {
            const std::uint8_t* rgba = source + static_cast<std::size_t>(column) * 4;
            target[column] = static_cast<std::uint32_t>(rgba[2]) | (static_cast<std::uint32_t>(rgba[1]) << 8) |
                             (static_cast<std::uint32_t>(rgba[0]) << 16) | (static_cast<std::uint32_t>(rgba[3]) << 24);
        }
    }
    context->Unmap(FStagingTexture.Get(), 0);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height); // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    HDC dc = GetDC(FWindow);
    if (dc == nullptr) {
        return false;
    }
    const int lines = SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, FPixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(FWindow, dc);
    return lines > 0;
}

} // namespace ondavix
