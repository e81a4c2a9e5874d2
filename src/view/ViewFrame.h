#pragma once
// One frame of a view, from the source's values to the presented picture: whether it is worth
// drawing at all (seen, uncovered, a renderer there), the host's handlers before and after it, the
// line built through the frame pipeline, the idle rest of a still line, the painter's picture and
// Present. It holds the view's render lock, which the window thread takes to change what a frame
// reads (the FFT size, the handlers, the renderer).
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "audio/ViewSource.h"
#include "view/FrameOutcome.h"
#include "view/FramePainter.h"
#include "view/PendingRelayout.h"
#include "view/RenderSession.h"
#include "view/ViewSettings.h"
#include "view/ViewWindows.h"
#include "view/frame/FramePipeline.h"

namespace ondavix {

// What a frame works with; each outlives the frame unit.
struct ViewFrameParts {
    void* view; // the component: its frames are marked with it and the host's callback is given it
    IViewWindows& windows;
    RenderSession& session;
    const ViewSettingsStore& settings;
    ViewSource& source;
    PendingRelayout& relayout;
};

class ViewFrame {
public:
    explicit ViewFrame(const ViewFrameParts& parts) : parts_(parts) {}

    // Draws one frame; nothing, and the source is not asked, while the view cannot be seen. Raises
    // "Error: Exception: Rendering frame." for a failed frame unless errors are suppressed.
    FrameOutcome Render();
    // The line built on the renderer without drawing it: the first line of a new renderer.
    void BuildLine(IRenderer& renderer);

    // The render lock for a call from outside the frame: the messages sent to the calling thread
    // are delivered while it waits, since the frame holding the lock may be waiting in a handler
    // that sends a message to this very thread (a host updating a status label).
    std::unique_lock<std::recursive_mutex> LockOutsideFrame();

    // Under the render lock: the host's handlers, bound to the view (empty: none).
    void SetBefore(std::function<void()> handler) { before_ = std::move(handler); }
    void SetAfter(std::function<void()> handler) { after_ = std::move(handler); }
    void SetNeedData(HostFrameEvent handler) { needData_ = std::move(handler); }

    // Under the render lock: a new renderer (or none) shows nothing yet, and may make what the old
    // one's device could not.
    void RendererReplaced();

    const DrawnLine& Drawn() const { return pipeline_.Drawn(); }
    const Matrix4& WorldMatrix() const { return painter_.WorldMatrix(); }
    void ResetWorldMatrix() { painter_.Reset(); }

private:
    // What the last frame presented showed, beyond the line; none when the swap chain may no
    // longer show it (new, covered, or the view out of sight since).
    struct PresentedPicture {
        double zoom, scroll;
        std::uint32_t background;
        bool operator==(const PresentedPicture&) const = default;
    };

    bool RestsOnStillLine(const ViewSettings& settings) const;
    void Present(IRenderer& renderer, const ViewSettings& settings);

    ViewFrameParts parts_;
    std::recursive_mutex lock_;
    std::function<void()> before_;
    std::function<void()> after_;
    HostFrameEvent needData_;
    // The frame from the source's values to the line's, peaks' and history's buffers, with its own
    // state (smoothing, peaks, history ring); the values of the line last drawn for the window
    // thread.
    FramePipeline pipeline_;
    FramePainter painter_;
    // Under the render lock: the last Present said the window is covered; the next frame asks the
    // swap chain before it fetches anything.
    bool occluded_ = false;
    std::optional<PresentedPicture> presented_; // under the render lock
    std::atomic<bool> forgetPresented_{false};
};

} // namespace ondavix
