#include "d3d/TavRenderer.h"

#include "d3d/D3D11Binding.h"
#include "base/OndavixError.h"
#include "scene/MatrixMath.h"

namespace ondavix {

TDXRenderer::TDXRenderer(HWND window, int width, int height, UINT aaLevel,
                         PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN create)
{
    FReady = false;
    FEnableVSync = false;
    // On a throw the fields' destructors release whatever the failed steps left behind.
    if (FAILED(InitDirect3D(window, width, height, aaLevel,
                            create != nullptr ? create : BoundD3D11CreateDeviceAndSwapChain()))) {
        throw OndavixError("Failed to initialize Direct3D 11!");
    }
}

TDXRenderer::~TDXRenderer()
{
    FreeDirect3D();
}

HRESULT TDXRenderer::InitDirect3D(HWND window, int width, int height, UINT aaLevel,
                                  PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN create)
{
    // A view of no size has nothing to draw into; negative sizes would wrap to huge unsigned ones.
    // (DXGI itself would take a zero size as the window's.) A sample count of 0 is invalid in
    // Direct3D, but not every implementation refuses it (Wine takes it as 1): it fails here alike
    // everywhere.
    if (width <= 0 || height <= 0 || aaLevel == 0) {
        return E_INVALIDARG;
    }
    const UINT bufferWidth = static_cast<UINT>(width);
    const UINT bufferHeight = static_cast<UINT>(height);

    DXGI_SWAP_CHAIN_DESC swapChainDesc{};
    swapChainDesc.BufferDesc.Width = bufferWidth;
    swapChainDesc.BufferDesc.Height = bufferHeight;
    swapChainDesc.BufferDesc.RefreshRate.Numerator = 0;
    swapChainDesc.BufferDesc.RefreshRate.Denominator = 1;
    swapChainDesc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    swapChainDesc.BufferDesc.ScanlineOrdering = DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED;
    swapChainDesc.BufferDesc.Scaling = DXGI_MODE_SCALING_UNSPECIFIED;
    // The sample count is taken as given; an unsupported count fails below (not every
    // implementation refuses it when making the swap chain: DXVK takes 64).
    swapChainDesc.SampleDesc.Count = aaLevel;
    swapChainDesc.SampleDesc.Quality = 0;
    swapChainDesc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    swapChainDesc.BufferCount = 1;
    swapChainDesc.OutputWindow = window;
    swapChainDesc.Windowed = TRUE;
    swapChainDesc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    swapChainDesc.Flags = 0;

    // The programs are shader model 4: a device of feature level 10_0 or 10_1 draws the view as
    // well (with the sample counts it supports for the back buffer's format).
    const D3D_FEATURE_LEVEL featureLevels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0};
    HRESULT hr = create(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, featureLevels, 3, D3D11_SDK_VERSION,
                        &swapChainDesc, &FSwapchain, &FDevice, &FCurrentFeatureLevel, &FDeviceContext);
    if (FAILED(hr)) {
        return hr;
    }
    UINT qualityLevels = 0;
    hr = FDevice->CheckMultisampleQualityLevels(swapChainDesc.BufferDesc.Format, aaLevel, &qualityLevels);
    if (FAILED(hr)) {
        return hr;
    }
    if (qualityLevels == 0) {
        return E_INVALIDARG;
    }

    {
        // Alt+Enter in the host would otherwise make DXGI switch the view's swap chain to full
        // screen: a child window's picture is the host's to place.
        Microsoft::WRL::ComPtr<IDXGIFactory> factory;
        hr = FSwapchain->GetParent(IID_PPV_ARGS(&factory));
        if (FAILED(hr)) {
            return hr;
        }
        hr = factory->MakeWindowAssociation(window, DXGI_MWA_NO_ALT_ENTER);
        if (FAILED(hr)) {
            return hr;
        }
    }

    {
        Microsoft::WRL::ComPtr<ID3D11Texture2D> backBuffer;
        hr = FSwapchain->GetBuffer(0, IID_PPV_ARGS(&backBuffer));
        if (FAILED(hr)) {
            return hr;
        }
        hr = FDevice->CreateRenderTargetView(backBuffer.Get(), nullptr, &FRenderTargetView);
        if (FAILED(hr)) {
            return hr;
        }
    }

    // Depth testing stays off: what is drawn later covers what was drawn earlier.
    D3D11_DEPTH_STENCIL_DESC depthStencilDesc{};
    depthStencilDesc.DepthEnable = FALSE;
    depthStencilDesc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ZERO;
    depthStencilDesc.DepthFunc = D3D11_COMPARISON_LESS;
    depthStencilDesc.StencilEnable = TRUE;
    depthStencilDesc.StencilReadMask = 0xFF;
    depthStencilDesc.StencilWriteMask = 0xFF;
    depthStencilDesc.FrontFace.StencilFailOp = D3D11_STENCIL_OP_KEEP;
    depthStencilDesc.FrontFace.StencilDepthFailOp = D3D11_STENCIL_OP_INCR;
    depthStencilDesc.FrontFace.StencilPassOp = D3D11_STENCIL_OP_KEEP;
    depthStencilDesc.FrontFace.StencilFunc = D3D11_COMPARISON_ALWAYS;
    depthStencilDesc.BackFace.StencilFailOp = D3D11_STENCIL_OP_KEEP;
    depthStencilDesc.BackFace.StencilDepthFailOp = D3D11_STENCIL_OP_DECR;
    depthStencilDesc.BackFace.StencilPassOp = D3D11_STENCIL_OP_KEEP;
    depthStencilDesc.BackFace.StencilFunc = D3D11_COMPARISON_ALWAYS;
    hr = FDevice->CreateDepthStencilState(&depthStencilDesc, &FDepthStencilState);
    if (FAILED(hr)) {
        return hr;
    }
    FDeviceContext->OMSetDepthStencilState(FDepthStencilState.Get(), 1);

    ID3D11RenderTargetView* renderTargets[] = {FRenderTargetView.Get()};
    // No depth buffer: nothing is depth tested (the state above), and one the size of the
    // multisampled back buffer would cost as much memory again for every view.
    FDeviceContext->OMSetRenderTargets(1, renderTargets, nullptr);

    D3D11_RASTERIZER_DESC rasterizerDesc{};
    rasterizerDesc.FillMode = D3D11_FILL_SOLID;
    rasterizerDesc.CullMode = D3D11_CULL_BACK;
    rasterizerDesc.FrontCounterClockwise = FALSE;
    rasterizerDesc.DepthBias = 0;
    rasterizerDesc.DepthBiasClamp = 0.0f;
    rasterizerDesc.SlopeScaledDepthBias = 0.0f;
    rasterizerDesc.DepthClipEnable = TRUE;
    rasterizerDesc.ScissorEnable = FALSE;
    rasterizerDesc.MultisampleEnable = FALSE;
    rasterizerDesc.AntialiasedLineEnable = TRUE;
    hr = FDevice->CreateRasterizerState(&rasterizerDesc, &FRasterizerState);
    if (FAILED(hr)) {
        return hr;
    }
    FDeviceContext->RSSetState(FRasterizerState.Get());

    FViewport.TopLeftX = 0.0f;
    FViewport.TopLeftY = 0.0f;
    FViewport.Width = static_cast<float>(width);
    FViewport.Height = static_cast<float>(height);
    FViewport.MinDepth = 0.0f;
    FViewport.MaxDepth = 1.0f;
    FDeviceContext->RSSetViewports(1, &FViewport);

    FProjMatrix = InitialProjection(width, height);
    FViewMatrix = InitialView();
    FModelMatrix = IdentityMatrix();

    // The shader reports its own failures with its own message.
    FShader = TDXAbstractShader::Create<TDXColorShader>(FDevice.Get());
    hr = FShader->SetMatrices(FDeviceContext.Get(), FModelMatrix, FViewMatrix, FProjMatrix);
    if (FAILED(hr)) {
        return hr;
    }
    FShader->Activate(FDeviceContext.Get());

    FReady = true;
    return S_OK;
}

HRESULT TDXRenderer::FreeDirect3D()
{
    if (!FReady) {
        return E_FAIL;
    }
    FShader.reset();
    FRasterizerState.Reset();
    FDepthStencilState.Reset();
    FRenderTargetView.Reset();
    FDeviceContext.Reset();
    FDevice.Reset();
    FSwapchain.Reset();
    FReady = false;
    return S_OK;
}

HRESULT TDXRenderer::Clear(const TFourSingleArray& color)
{
    const FLOAT clearColor[4] = {color.r, color.g, color.b, color.a};
    if (!FReady) {
        return E_FAIL;
    }
    FDeviceContext->ClearRenderTargetView(FRenderTargetView.Get(), clearColor);
    return S_OK;
}

HRESULT TDXRenderer::Present()
{
    if (!FReady) {
        return E_FAIL;
    }
    // Device removal and reset reach the view's recovery through this result.
    return FSwapchain->Present(FEnableVSync ? 1 : 0, 0);
}

} // namespace ondavix

namespace ondavix {

HRESULT TDXRenderer::TestPresent()
{
    if (!FReady) {
        return E_FAIL;
    }
    return FSwapchain->Present(0, DXGI_PRESENT_TEST);
}

} // namespace ondavix
