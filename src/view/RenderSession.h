#pragma once
// A view's renderer and the scene's buffers on its device, in one of three states: closed (none),
// open (drawing), lost (its device is gone: frames draw nothing until the window thread opens it
// anew). Everything made on the device is released here, in one place, before the renderer that
// made it.
//
// Threads: opened and closed on the window thread under the view's render lock or with no frame
// running; State is read by any thread, the renderer and buffers by the frame under the lock.
#include <atomic>
#include <cstdint>
#include <memory>

#include "view/RenderBackend.h"

namespace ondavix {

enum class RenderSessionState : std::uint8_t { Closed, Open, Lost };

// The scene's buffers on the renderer's device; a frame makes those that are missing.
struct SceneBuffers {
    VertexBufferRef grid;
    VertexBufferRef line;
    VertexBufferRef peak;    // the held peaks' line
    VertexBufferRef history; // a ring of slots of one line each, the newest line among them
};

class RenderSession {
public:
    ~RenderSession() { Close(); }

    // Closes what is open, then opens a renderer on the window. Raises "Failed to initialize
    // Direct3D 11!" when the factory makes none; the session stays closed then.
    void Open(IRendererFactory& factory, void* window, int width, int height, std::uint32_t sampleCount);
    void Close();
    // Any thread: the device is gone. True for the call that found it so first.
    bool MarkLost() {
        auto open = RenderSessionState::Open;
        return state_.compare_exchange_strong(open, RenderSessionState::Lost);
    }
    RenderSessionState State() const { return state_.load(); }

    IRenderer* Renderer() const { return renderer_.get(); }
    SceneBuffers& Buffers() { return buffers_; }
    // The buffers of the line, the peaks and the history, which follow the FFT size.
    void ReleaseLineBuffers();

private:
    std::atomic<RenderSessionState> state_{RenderSessionState::Closed};
    std::unique_ptr<IRenderer> renderer_;
    SceneBuffers buffers_;
};

} // namespace ondavix
