#include "d3d/SharedDevice.h"

#include "base/OndavixError.h"
#include "d3d/D3D11Binding.h"

namespace ondavix {

namespace {

HRESULT AdapterFactory(ID3D11Device* device, Microsoft::WRL::ComPtr<IDXGIFactory>& factory)
{
    Microsoft::WRL::ComPtr<IDXGIDevice> dxgiDevice;
    HRESULT hr = device->QueryInterface(IID_PPV_ARGS(&dxgiDevice));
    if (FAILED(hr)) {
        return hr;
    }
    Microsoft::WRL::ComPtr<IDXGIAdapter> adapter;
    hr = dxgiDevice->GetAdapter(&adapter);
    if (FAILED(hr)) {
        return hr;
    }
    return adapter->GetParent(IID_PPV_ARGS(&factory));
}

} // namespace

SharedDevice::SharedDevice(PFN_D3D11_CREATE_DEVICE create)
{
    if (create == nullptr) {
        create = BoundD3D11CreateDevice();
    }
    const D3D_FEATURE_LEVEL featureLevels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0};
    // Not single-threaded: views make their buffers on their own threads.
    HRESULT hr = create(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, featureLevels, 3, D3D11_SDK_VERSION, &device_,
                        &featureLevel_, &context_);
    if (SUCCEEDED(hr)) {
        hr = AdapterFactory(device_.Get(), factory_);
    }
    if (FAILED(hr)) {
        throw OndavixError("Failed to initialize Direct3D 11!", hr);
    }
}

bool SharedDevice::Lost() const
{
    return device_->GetDeviceRemovedReason() != S_OK;
}

} // namespace ondavix
