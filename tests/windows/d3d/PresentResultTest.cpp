// What the renderer's Present reports, and the window association it makes. The swap chain's
// answers a real device gives only when a driver is updated or a GPU resets are scripted here: the
// renderer is made with a swap chain creator that wraps the real swap chain in one whose Present
// answers as told and which otherwise passes every call on.
#include <gtest/gtest.h>

#include <windows.h>
#include <d3d11.h>
#include <dxgi.h>
#include <wrl/client.h>

#include <atomic>
#include <string>

#include "TestWindow.h"
#include "d3d/TavRenderer.h"

namespace ondavix {
namespace {

using Microsoft::WRL::ComPtr;
using test::TestWindow;

HRESULT g_scriptedPresent = S_OK;

// A swap chain whose Present gives g_scriptedPresent after presenting through the real one.
class ScriptedPresentSwapChain final : public IDXGISwapChain {
public:
    explicit ScriptedPresentSwapChain(IDXGISwapChain* inner) : inner_(inner) {} // AddRefs inner

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (riid == __uuidof(IUnknown) || riid == __uuidof(IDXGIObject) || riid == __uuidof(IDXGIDeviceSubObject) ||
            riid == __uuidof(IDXGISwapChain)) {
            *object = static_cast<IDXGISwapChain*>(this);
            AddRef();
            return S_OK;
        }
        return inner_->QueryInterface(riid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this; // the COM object's own end of life
        return left;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID g, UINT n, const void* d) override {
        return inner_->SetPrivateData(g, n, d);
    }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID g, const IUnknown* d) override {
        return inner_->SetPrivateDataInterface(g, d);
    }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID g, UINT* n, void* d) override {
        return inner_->GetPrivateData(g, n, d);
    }
    HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** parent) override { return inner_->GetParent(riid, parent); }
    HRESULT STDMETHODCALLTYPE GetDevice(REFIID riid, void** device) override { return inner_->GetDevice(riid, device); }
    HRESULT STDMETHODCALLTYPE Present(UINT interval, UINT flags) override {
        const HRESULT real = inner_->Present(interval, flags);
        return FAILED(real) ? real : g_scriptedPresent;
    }
    HRESULT STDMETHODCALLTYPE GetBuffer(UINT i, REFIID riid, void** surface) override {
        return inner_->GetBuffer(i, riid, surface);
    }
    HRESULT STDMETHODCALLTYPE SetFullscreenState(BOOL fullscreen, IDXGIOutput* target) override {
        return inner_->SetFullscreenState(fullscreen, target);
    }
    HRESULT STDMETHODCALLTYPE GetFullscreenState(BOOL* fullscreen, IDXGIOutput** target) override {
        return inner_->GetFullscreenState(fullscreen, target);
    }
    HRESULT STDMETHODCALLTYPE GetDesc(DXGI_SWAP_CHAIN_DESC* desc) override { return inner_->GetDesc(desc); }
    HRESULT STDMETHODCALLTYPE ResizeBuffers(UINT count, UINT w, UINT h, DXGI_FORMAT format, UINT flags) override {
        return inner_->ResizeBuffers(count, w, h, format, flags);
    }
    HRESULT STDMETHODCALLTYPE ResizeTarget(const DXGI_MODE_DESC* mode) override { return inner_->ResizeTarget(mode); }
    HRESULT STDMETHODCALLTYPE GetContainingOutput(IDXGIOutput** output) override {
        return inner_->GetContainingOutput(output);
    }
    HRESULT STDMETHODCALLTYPE GetFrameStatistics(DXGI_FRAME_STATISTICS* stats) override {
        return inner_->GetFrameStatistics(stats);
    }
    HRESULT STDMETHODCALLTYPE GetLastPresentCount(UINT* count) override { return inner_->GetLastPresentCount(count); }

private:
    ~ScriptedPresentSwapChain() = default;
    ComPtr<IDXGISwapChain> inner_;
    std::atomic<ULONG> references_{1};
};

HRESULT CreateWithScriptedPresent(IDXGIFactory* factory, IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc,
                                  IDXGISwapChain** swapChain) {
    IDXGISwapChain* real = nullptr;
    const HRESULT hr = factory->CreateSwapChain(device, desc, &real);
    if (FAILED(hr)) return hr;
    *swapChain = new ScriptedPresentSwapChain(real); // holds its own reference to the real one
    real->Release();
    return hr;
}

struct PresentCase {
    const char* name;
    HRESULT swapChainSays;
};

class RendererPresent : public ::testing::TestWithParam<PresentCase> {};

// The view rebuilds its device on removal and reset, and only hears of them through this result;
// an occluded window is a success.
TEST_P(RendererPresent, ReportsWhatTheSwapChainSaid) {
    const PresentCase& c = GetParam();
    TestWindow window(160, 120);
    TDXRenderer renderer(window.Handle(), 160, 120, 1, nullptr, CreateWithScriptedPresent);
    g_scriptedPresent = c.swapChainSays;
    ASSERT_HRESULT_SUCCEEDED(renderer.Clear(TFourSingleArray{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(renderer.Present(), c.swapChainSays);
    g_scriptedPresent = S_OK;
}

INSTANTIATE_TEST_SUITE_P(Answers, RendererPresent,
                         ::testing::Values(PresentCase{"Shown", S_OK},
                                           PresentCase{"Occluded", DXGI_STATUS_OCCLUDED},
                                           PresentCase{"DeviceRemoved", DXGI_ERROR_DEVICE_REMOVED},
                                           PresentCase{"DeviceReset", DXGI_ERROR_DEVICE_RESET},
                                           PresentCase{"DeviceHung", DXGI_ERROR_DEVICE_HUNG}),
                         [](const ::testing::TestParamInfo<PresentCase>& info) { return std::string(info.param.name); });

// Alt+Enter belongs to the host: DXGI must not switch the view's swap chain to full screen on it.
TEST(RendererWindowAssociation, AltEnterLeavesTheSwapChainWindowed) {
    TestWindow window(160, 120);
    TDXRenderer renderer(window.Handle(), 160, 120, 1);
    ASSERT_HRESULT_SUCCEEDED(renderer.Present());
    // Posted, as a key press is: DXGI watches the messages a window's thread takes from its queue.
    constexpr LPARAM kAltDown = LPARAM{1} << 29;
    PostMessageW(window.Handle(), WM_SYSKEYDOWN, VK_RETURN, kAltDown | 1);
    PostMessageW(window.Handle(), WM_SYSKEYUP, VK_RETURN, kAltDown | (LPARAM{1} << 30) | (LPARAM{1} << 31) | 1);
    for (int i = 0; i < 20; ++i) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        renderer.Present();
        Sleep(10);
    }
    BOOL fullscreen = TRUE;
    ASSERT_HRESULT_SUCCEEDED(renderer.SwapChain()->GetFullscreenState(&fullscreen, nullptr));
    EXPECT_FALSE(fullscreen);
}

} // namespace
} // namespace ondavix
