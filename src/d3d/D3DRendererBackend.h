#pragma once
// The view's drawing seam (view/RenderBackend.h) on top of the Direct3D 11 renderer.
#include <memory>

#include "view/RenderBackend.h"

namespace ondavix {

// Creates TDXRenderer-backed renderers for real windows.
std::unique_ptr<IRendererFactory> CreateD3DRendererFactory();

} // namespace ondavix
