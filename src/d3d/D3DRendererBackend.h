#pragma once
// The view's drawing seam (view/RenderBackend.h) on top of the Direct3D 11 renderer.
#include <windows.h>
#include <d3d11.h>

#include <memory>

#include "view/RenderBackend.h"

namespace ondavix {

// Creates TDXRenderer-backed renderers for real windows; `create` makes their devices and swap
// chains (null: d3d11.dll's own; tests wrap it).
std::unique_ptr<IRendererFactory> CreateD3DRendererFactory(PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN create = nullptr);

} // namespace ondavix
