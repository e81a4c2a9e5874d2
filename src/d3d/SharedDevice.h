#pragma once
// The Direct3D 11 device that a process's views draw with, and its immediate context. One device
// serves every view: a device of its own costs each view some 15 MB of driver memory (Wine's and
// Mesa's per-device heaps and threads), where its swap chain and buffers cost a few hundred KB.
//
// The device itself is free-threaded; the immediate context is not, and each view leaves its own
// state on it. Whoever uses the context holds ContextMutex for as long as the state it set must
// stay: a single call, or a view's whole frame from Clear to Present.
#include <windows.h>
#include <d3d11.h>
#include <dxgi.h>
#include <wrl/client.h>

#include <mutex>

namespace ondavix {

class SharedDevice {
public:
    // Makes a hardware device of feature level 11_0, 10_1 or 10_0 (the programs are shader model
    // 4) with `create`, null taking d3d11.dll's own. Throws OndavixError "Failed to initialize
    // Direct3D 11!" carrying the failed step's HRESULT (the creation's own result, or that of
    // finding the adapter's factory) when a step fails, or the binding error when d3d11.dll is
    // missing.
    explicit SharedDevice(PFN_D3D11_CREATE_DEVICE create = nullptr);

    SharedDevice(const SharedDevice&) = delete;
    SharedDevice& operator=(const SharedDevice&) = delete;

    ID3D11Device* Device() const { return device_.Get(); }
    ID3D11DeviceContext* Context() const { return context_.Get(); }
    // The factory of the device's adapter: swap chains for the device are made by it.
    IDXGIFactory* Factory() const { return factory_.Get(); }
    D3D_FEATURE_LEVEL FeatureLevel() const { return featureLevel_; }

    // Recursive: a view's frame holds it while the calls within take it again.
    std::recursive_mutex& ContextMutex() const { return contextMutex_; }

    // Whether the device was removed or reset: nothing drawn with it shows any more, and a new
    // device is needed.
    bool Lost() const;

private:
    Microsoft::WRL::ComPtr<ID3D11Device> device_;
    Microsoft::WRL::ComPtr<ID3D11DeviceContext> context_;
    Microsoft::WRL::ComPtr<IDXGIFactory> factory_;
    D3D_FEATURE_LEVEL featureLevel_{};
    mutable std::recursive_mutex contextMutex_;
};

} // namespace ondavix
