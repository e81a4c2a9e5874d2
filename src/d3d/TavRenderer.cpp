#include "d3d/TavRenderer.h"

#include "base/OndavixError.h"
#include "scene/MatrixMath.h"

namespace ondavix {

TDXRenderer::TDXRenderer(HWND window, int width, int height, UINT aaLevel, std::shared_ptr<SharedDevice> device,
                         SwapChainCreator createSwapChain)
    : FShared(device != nullptr ? std::move(device) : std::make_shared<SharedDevice>())
{
    FReady = false;
    FEnableVSync = false;
    HRESULT hr = E_FAIL;
    try {
        hr = InitDirect3D(window, width, height, aaLevel, createSwapChain);
    } catch (...) {
        FreeDirect3D(); // the shader's own failure
        throw;
    }
    if (FAILED(hr)) {
        // What the failed steps made goes at once, while the device's other views wait.
        FreeDirect3D();
        throw OndavixError("Failed to initialize Direct3D 11!", hr);
    }
}

TDXRenderer::~TDXRenderer()
{
    FreeDirect3D();
}

namespace {

HRESULT FactoryCreateSwapChain(IDXGIFactory* factory, IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc,
                               IDXGISwapChain** swapChain)
{
    return factory->CreateSwapChain(device, desc, swapChain);
}

} // namespace

HRESULT TDXRenderer::InitDirect3D(HWND window, int width, int height, UINT aaLevel, SwapChainCreator createSwapChain)
{
    // A view of no size has nothing to draw into; negative sizes would wrap to huge unsigned ones.
    // (DXGI itself would take a zero size as the window's.) A sample count of 0 is invalid in
    // Direct3D, but not every implementation refuses it (Wine takes it as 1): it fails here alike
    // everywhere.
    if (width <= 0 || height <= 0 || aaLevel == 0) {
        return E_INVALIDARG;
    }
    FDevice = FShared->Device();
    FDeviceContext = FShared->Context();
    FCurrentFeatureLevel = FShared->FeatureLevel();

    DXGI_SWAP_CHAIN_DESC swapChainDesc{};
    swapChainDesc.BufferDesc.Width = static_cast<UINT>(width);
    swapChainDesc.BufferDesc.Height = static_cast<UINT>(height);
    swapChainDesc.BufferDesc.RefreshRate.Numerator = 0;
    swapChainDesc.BufferDesc.RefreshRate.Denominator = 1;
    swapChainDesc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    swapChainDesc.BufferDesc.ScanlineOrdering = DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED;
    swapChainDesc.BufferDesc.Scaling = DXGI_MODE_SCALING_UNSPECIFIED;
    swapChainDesc.SampleDesc.Count = aaLevel;
    swapChainDesc.SampleDesc.Quality = 0;
    swapChainDesc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    swapChainDesc.BufferCount = 1;
    swapChainDesc.OutputWindow = window;
    swapChainDesc.Windowed = TRUE;
    swapChainDesc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    swapChainDesc.Flags = 0;

    // Asked before the swap chain is made: not every implementation refuses an unsupported sample
    // count when making it (DXVK takes 64).
    UINT qualityLevels = 0;
    HRESULT hr = FDevice->CheckMultisampleQualityLevels(swapChainDesc.BufferDesc.Format, aaLevel, &qualityLevels);
    if (FAILED(hr)) {
        return hr;
    }
    if (qualityLevels == 0) {
        return E_INVALIDARG;
    }

    IDXGIFactory* factory = FShared->Factory();
    {
        // Presenting waits for the device's work: the context is another view's meanwhile.
        const auto lock = LockContext();
        hr = (createSwapChain != nullptr ? createSwapChain : FactoryCreateSwapChain)(factory, FDevice.Get(),
                                                                                     &swapChainDesc, &FSwapchain);
    }
    if (FAILED(hr)) {
        return hr;
    }
    // Alt+Enter in the host would otherwise make DXGI switch the view's swap chain to full
    // screen: a child window's picture is the host's to place.
    hr = factory->MakeWindowAssociation(window, DXGI_MWA_NO_ALT_ENTER);
    if (FAILED(hr)) {
        return hr;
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

    FViewport.TopLeftX = 0.0f;
    FViewport.TopLeftY = 0.0f;
    FViewport.Width = static_cast<float>(width);
    FViewport.Height = static_cast<float>(height);
    FViewport.MinDepth = 0.0f;
    FViewport.MaxDepth = 1.0f;

    FProjMatrix = InitialProjection(width, height);
    FViewMatrix = InitialView();
    FModelMatrix = IdentityMatrix();

    // The shader reports its own failures with its own message.
    FShader = TDXAbstractShader::Create<TDXColorShader>(FDevice.Get());
    {
        // A renderer is ready to draw as made; on a shared device its passes set this again.
        const auto lock = LockContext();
        hr = FShader->SetMatrices(FDeviceContext.Get(), FModelMatrix, FViewMatrix, FProjMatrix);
        if (FAILED(hr)) {
            return hr;
        }
        BindState();
    }

    FReady = true;
    return S_OK;
}

void TDXRenderer::BindState()
{
    FDeviceContext->OMSetDepthStencilState(FDepthStencilState.Get(), 1);
    ID3D11RenderTargetView* renderTargets[] = {FRenderTargetView.Get()};
    // No depth buffer: nothing is depth tested (the state above), and one the size of the
    // multisampled back buffer would cost as much memory again for every view.
    FDeviceContext->OMSetRenderTargets(1, renderTargets, nullptr);
    FDeviceContext->RSSetState(FRasterizerState.Get());
    FDeviceContext->RSSetViewports(1, &FViewport);
    FShader->Activate(FDeviceContext.Get());
    ID3D11Buffer* matrices[] = {FShader->ConstantBuffer()};
    FDeviceContext->VSSetConstantBuffers(0, 1, matrices);
}

void TDXRenderer::BeginPass()
{
    FShared->ContextMutex().lock();
    if (FReady) {
        BindState();
    }
}

void TDXRenderer::EndPass()
{
    FShared->ContextMutex().unlock();
}

HRESULT TDXRenderer::FreeDirect3D()
{
    // Released while no other view draws: a swap chain's end waits for the device's work.
    const auto lock = LockContext();
    const bool wasReady = FReady;
    if (FDeviceContext) {
        // The context holds on to what it has bound, the back buffer with it: what this view
        // bound last is let go now, not when another view next draws. Every pass binds all it
        // needs.
        FDeviceContext->ClearState();
    }
    FShader.reset();
    FRasterizerState.Reset();
    FDepthStencilState.Reset();
    FRenderTargetView.Reset();
    FDeviceContext.Reset();
    FDevice.Reset();
    FSwapchain.Reset();
    FReady = false;
    return wasReady ? S_OK : E_FAIL;
}

HRESULT TDXRenderer::Clear(const TFourSingleArray& color)
{
    const FLOAT clearColor[4] = {color.r, color.g, color.b, color.a};
    if (!FReady) {
        return E_FAIL;
    }
    const auto lock = LockContext();
    FDeviceContext->ClearRenderTargetView(FRenderTargetView.Get(), clearColor);
    return S_OK;
}

HRESULT TDXRenderer::Present()
{
    if (!FReady) {
        return E_FAIL;
    }
    if (FEnableVSync) {
        // The display's refresh is waited for holding nothing: other views on the device draw
        // meanwhile, where a sync interval of 1 would keep them waiting for it too.
        Microsoft::WRL::ComPtr<IDXGIOutput> output;
        if (SUCCEEDED(FSwapchain->GetContainingOutput(&output)) && SUCCEEDED(output->WaitForVBlank())) {
            const auto lock = LockContext();
            return FSwapchain->Present(0, 0);
        }
    }
    // Device removal and reset reach the view's recovery through this result.
    const auto lock = LockContext();
    return FSwapchain->Present(FEnableVSync ? 1 : 0, 0);
}

HRESULT TDXRenderer::TestPresent()
{
    if (!FReady) {
        return E_FAIL;
    }
    const auto lock = LockContext();
    return FSwapchain->Present(0, DXGI_PRESENT_TEST);
}

} // namespace ondavix
