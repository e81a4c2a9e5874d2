#pragma once
// The view's drawing seam (view/RenderBackend.h) on top of the Direct3D 11 renderer.
#include <windows.h>
#include <d3d11.h>

#include <memory>

#include "view/RenderBackend.h"

namespace ondavix {

// Creates TDXRenderer-backed renderers for real windows, all of a factory's renderers on one
// shared device (SharedDeviceSource); `create` makes the device (null: d3d11.dll's own; tests
// wrap it).
std::unique_ptr<IRendererFactory> CreateD3DRendererFactory(PFN_D3D11_CREATE_DEVICE create = nullptr);

} // namespace ondavix
