#include "ForcedFeatureLevel.h"

#include "d3d/D3D11Binding.h"

namespace ondavix::test {
namespace {

template <D3D_FEATURE_LEVEL Level>
HRESULT WINAPI CreateAt(IDXGIAdapter* adapter, D3D_DRIVER_TYPE type, HMODULE software, UINT flags,
                        const D3D_FEATURE_LEVEL* /*levels*/, UINT /*levelCount*/, UINT sdk, ID3D11Device** device,
                        D3D_FEATURE_LEVEL* level, ID3D11DeviceContext** context) {
    const D3D_FEATURE_LEVEL only[] = {Level};
    return BoundD3D11CreateDevice()(adapter, type, software, flags, only, 1, sdk, device, level, context);
}

} // namespace

PFN_D3D11_CREATE_DEVICE CreatorAtLevel(D3D_FEATURE_LEVEL level) {
    switch (level) {
    case D3D_FEATURE_LEVEL_11_0: return CreateAt<D3D_FEATURE_LEVEL_11_0>;
    case D3D_FEATURE_LEVEL_10_1: return CreateAt<D3D_FEATURE_LEVEL_10_1>;
    case D3D_FEATURE_LEVEL_10_0: return CreateAt<D3D_FEATURE_LEVEL_10_0>;
    default: return nullptr;
    }
}

const char* LevelName(D3D_FEATURE_LEVEL level) {
    switch (level) {
    case D3D_FEATURE_LEVEL_11_0: return "11_0";
    case D3D_FEATURE_LEVEL_10_1: return "10_1";
    case D3D_FEATURE_LEVEL_10_0: return "10_0";
    default: return "other";
    }
}

} // namespace ondavix::test
