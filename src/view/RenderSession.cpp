#include "view/RenderSession.h"

#include "base/OndavixError.h"

namespace ondavix {

void RenderSession::Open(IRendererFactory& factory, void* window, int width, int height, std::uint32_t sampleCount) {
    // A window takes one swap chain at a time: the old renderer goes before the new one is made.
    Close();
    renderer_ = factory.Create(window, width, height, sampleCount);
    if (!renderer_) throw OndavixError("Failed to initialize Direct3D 11!");
    state_ = RenderSessionState::Open;
}

void RenderSession::Close() {
    state_ = RenderSessionState::Closed;
    // The buffers belong to the renderer's device: they go first.
    buffers_.grid.reset();
    ReleaseLineBuffers();
    renderer_.reset();
}

void RenderSession::ReleaseLineBuffers() {
    buffers_.line.reset();
    buffers_.peak.reset();
    buffers_.history.reset();
}

} // namespace ondavix
