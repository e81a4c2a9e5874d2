#pragma once
// Everything one view needs to draw into one window with Direct3D 11: a device (shared with other
// views, or its own), a windowed swap chain with one back buffer and its render-target view, a
// depth-stencil state with depth testing off and no depth buffer (nothing is depth tested), a
// rasterizer state, the viewport, the initial matrices and the colour shader. There is no resize:
// a new size means a new renderer.
//
// On a shared device the state a view draws with is set again at the start of each of its
// passes (BeginPass), and every call on the immediate context holds the device's context lock.
#include <windows.h>
#include <d3d11.h>
#include <dxgi.h>
#include <wrl/client.h>

#include <memory>
#include <mutex>

#include "d3d/SharedDevice.h"
#include "d3d/TavShader.h"
#include "scene/ColorVertex.h"
#include "scene/Matrix4.h"

namespace ondavix {

// Makes a swap chain for a device (IDXGIFactory::CreateSwapChain's shape); tests wrap it.
using SwapChainCreator = HRESULT (*)(IDXGIFactory* factory, IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc,
                                     IDXGISwapChain** swapChain);

class TDXRenderer {
public:
    // Creates the renderer for `window` with a back buffer and viewport of
    // width x height pixels and `aaLevel` samples per pixel (quality 0) on `device`, or on a device
    // of its own when that is null. Throws OndavixError: "Failed to initialize Direct3D 11!" when a
    // Direct3D step fails, carrying the HRESULT of the first step that failed (E_INVALIDARG for a
    // size below 1, a sample count of 0, or one the format offers no quality level for), the
    // shader's own error when the shader cannot be built, or the device's or the binding's error.
    // Everything created before the failure is released.
    // `createSwapChain` makes the swap chain; null takes the device's factory's own.
    TDXRenderer(HWND window, int width, int height, UINT aaLevel, std::shared_ptr<SharedDevice> device = nullptr,
                SwapChainCreator createSwapChain = nullptr);
    virtual ~TDXRenderer();

    TDXRenderer(const TDXRenderer&) = delete;
    TDXRenderer& operator=(const TDXRenderer&) = delete;

    // Takes the device's context for this renderer's drawing until EndPass, and sets on it
    // everything the view draws with: render target, depth-stencil and rasterizer states,
    // viewport, programs and matrix buffer. Another view's pass waits meanwhile. Passes nest.
    // Present outside a pass: with VSync it waits for the display.
    void BeginPass();
    void EndPass();
    // The context lock alone, for a call that sets no lasting state (mapping a buffer).
    std::unique_lock<std::recursive_mutex> LockContext() const
    {
        return std::unique_lock<std::recursive_mutex>(FShared->ContextMutex());
    }

    // Clears the colour of the whole target. E_FAIL when not ready.
    HRESULT Clear(const TFourSingleArray& color);
    // Shows the back buffer: the swap chain's own result (DXGI_ERROR_DEVICE_REMOVED and _RESET for a
    // lost device, the success DXGI_STATUS_OCCLUDED while the window cannot be seen); E_FAIL when
    // not ready.
    HRESULT Present();
    // Asks the swap chain whether a picture would be seen now, showing none (DXGI_PRESENT_TEST):
    // DXGI_STATUS_OCCLUDED while the window is covered. E_FAIL when not ready.
    HRESULT TestPresent();
    // Present after the next vertical blank of the window's output (waited for without the
    // context lock; where the output cannot wait, with sync interval 1), or at once.
    void SetVSync(bool on) { FEnableVSync = on; }
    bool VSync() const { return FEnableVSync; }

    ID3D11Device* Device() const { return FDevice.Get(); }
    ID3D11DeviceContext* DeviceContext() const { return FDeviceContext.Get(); }
    TDXColorShader* Shader() const { return FShader.get(); }

    // For inspection (tests, diagnostics).
    bool Ready() const { return FReady; }
    D3D_FEATURE_LEVEL FeatureLevel() const { return FCurrentFeatureLevel; }
    IDXGISwapChain* SwapChain() const { return FSwapchain.Get(); }
    ID3D11RenderTargetView* RenderTargetView() const { return FRenderTargetView.Get(); }
    ID3D11DepthStencilState* DepthStencilState() const { return FDepthStencilState.Get(); }
    ID3D11RasterizerState* RasterizerState() const { return FRasterizerState.Get(); }
    const D3D11_VIEWPORT& Viewport() const { return FViewport; }
    const Matrix4& ProjMatrix() const { return FProjMatrix; }
    const Matrix4& ViewMatrix() const { return FViewMatrix; }
    const Matrix4& ModelMatrix() const { return FModelMatrix; }

private:
    HRESULT InitDirect3D(HWND window, int width, int height, UINT aaLevel, SwapChainCreator createSwapChain);
    HRESULT FreeDirect3D();
    void BindState();

    std::shared_ptr<SharedDevice> FShared;
    Microsoft::WRL::ComPtr<ID3D11Device> FDevice;
    Microsoft::WRL::ComPtr<ID3D11DeviceContext> FDeviceContext;
    D3D_FEATURE_LEVEL FCurrentFeatureLevel{};
    Microsoft::WRL::ComPtr<IDXGISwapChain> FSwapchain;
    Microsoft::WRL::ComPtr<ID3D11RenderTargetView> FRenderTargetView;
    Microsoft::WRL::ComPtr<ID3D11DepthStencilState> FDepthStencilState;
    Microsoft::WRL::ComPtr<ID3D11RasterizerState> FRasterizerState;
    D3D11_VIEWPORT FViewport{};
    Matrix4 FProjMatrix{};
    Matrix4 FViewMatrix{};
    Matrix4 FModelMatrix{};
    bool FReady = false;
    bool FEnableVSync = false;
    std::unique_ptr<TDXColorShader> FShader;
};

} // namespace ondavix
