#pragma once
// The view's buffers on the renderer's device, which a frame writes; a stage makes one that is
// missing.
#include "view/RenderBackend.h"

namespace ondavix {

struct FrameBuffers {
    VertexBufferRef& line;
    VertexBufferRef& peak;
    VertexBufferRef& history;
};

} // namespace ondavix
