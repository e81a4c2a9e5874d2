#include "view/ViewFrame.h"

#include <chrono>

#include "base/OndavixError.h"
#include "captions/CaptionTexts.h"
#include "view/OwnFrameMark.h"
#include "view/frame/FrameInputs.h"

namespace ondavix {
namespace {

// Present's answers for a device that is gone for good (driver update, GPU reset or removal): its
// renderer and everything made on it must be built anew.
constexpr std::int32_t kDeviceRemoved = static_cast<std::int32_t>(0x887A0005u);
constexpr std::int32_t kDeviceReset = static_cast<std::int32_t>(0x887A0007u);

bool DeviceLost(std::int32_t presentResult) {
    return presentResult == kDeviceRemoved || presentResult == kDeviceReset;
}

// How long a line stands still before a view that rests on a still line stops presenting.
constexpr std::chrono::seconds kStillLineRest{1};

// What a frame reads from its view: the source of the channel the frame was started for, the
// settings as they stand when the frame takes them.
class SourceFrameInputs final : public FrameInputs {
public:
    SourceFrameInputs(const ViewFrameParts& parts, const HostFrameEvent& needData, std::uint32_t channel)
        : parts_(parts), needData_(needData), channel_(channel) {}

    std::uint32_t FftSize() const override { return parts_.source.FftSize(); }
    FetchResult FetchValues(std::span<float> values) override {
        return parts_.source.Fetch(channel_, values, &needData_, parts_.settings.Snapshot().suppressErrors, parts_.view);
    }
    FrameSettings Settings() const override {
        const ViewSettings s = parts_.settings.Snapshot();
        return FrameSettings{s.options, s.amplitude, s.spectrumColor, s.suppressErrors, s.zoom, s.scroll};
    }
    int SampleRate() const override {
        return ResolveCaptionRate(parts_.source.SampleRate(parts_.settings.Snapshot().customSampleRate));
    }

private:
    const ViewFrameParts& parts_;
    const HostFrameEvent& needData_;
    std::uint32_t channel_;
};

} // namespace

void ViewFrame::BuildLine(IRenderer& renderer) {
    // A copy: a handler that assigns the view's event while it runs would otherwise destroy the
    // callable it is running in.
    const HostFrameEvent needData = needData_;
    SourceFrameInputs inputs(parts_, needData, parts_.source.Channel());
    SceneBuffers& buffers = parts_.session.Buffers();
    pipeline_.Run(inputs, renderer, FrameBuffers{buffers.line, buffers.peak, buffers.history});
}

std::unique_lock<std::recursive_mutex> ViewFrame::LockOutsideFrame() {
    std::unique_lock lock(lock_, std::try_to_lock);
    if (!lock.owns_lock()) parts_.windows.WaitDeliveringSentMessages([&lock] { return lock.try_lock(); });
    return lock;
}

void ViewFrame::RendererReplaced() {
    pipeline_.DeviceReplaced();
    occluded_ = false;
    presented_.reset();
}

FrameOutcome ViewFrame::Render() {
    if (parts_.session.State() == RenderSessionState::Closed) return FrameOutcome::Drawn;
    // Nobody would see the frame: neither the source nor the device is troubled for it.
    if (!parts_.windows.CanBeSeen()) {
        // Whatever was shown may be gone when it is seen again: the next frame presents.
        forgetPresented_ = true;
        return FrameOutcome::Unseen;
    }
    std::lock_guard lock(lock_);
    IRenderer* renderer = parts_.session.Renderer();
    if (!renderer || !renderer->Device() || !renderer->DeviceContext()) return FrameOutcome::Drawn;
    // The window thread is about to open it anew.
    if (parts_.session.State() == RenderSessionState::Lost) return FrameOutcome::Drawn;
    if (forgetPresented_.exchange(false)) presented_.reset();
    if (occluded_) {
        if (renderer->TestPresent() == kPresentOccluded) return FrameOutcome::Occluded;
        occluded_ = false; // uncovered: this frame fetches the newest line
    }
    const OwnFrameMark mark(parts_.view, parts_.relayout, parts_.windows);
    // Handlers are called through copies: one that assigns its own event while it runs would
    // otherwise destroy the callable it is running in.
    if (const auto before = before_) before();
    try {
        // The line first: a view resting on a still line draws nothing else either. The settings
        // are taken after it, as the source's event or callback may have changed them.
        BuildLine(*renderer);
        const ViewSettings settings = parts_.settings.Snapshot();
        if (RestsOnStillLine(settings)) {
            if (const auto after = after_) after();
            return FrameOutcome::Drawn;
        }
        {
            // The device may be other views' too: from the clear to the last line it draws this
            // view alone. Presenting needs none of this state, and may wait for the display.
            const RenderPass pass(*renderer);
            painter_.Paint(*renderer, parts_.session.Buffers(), pipeline_.Drawing(), settings, parts_.source.FftSize());
        }
        Present(*renderer, settings);
        if (const auto after = after_) after();
    } catch (...) {
        if (!parts_.settings.Snapshot().suppressErrors) throw OndavixError("Error: Exception: Rendering frame.");
    }
    return occluded_ ? FrameOutcome::Occluded : FrameOutcome::Drawn;
}

// What is on the screen is what this frame would draw: nothing is presented.
bool ViewFrame::RestsOnStillLine(const ViewSettings& settings) const {
    const FrameDrawing& drawing = pipeline_.Drawing();
    const PresentedPicture picture{settings.zoom, settings.scroll, settings.backgroundColor};
    return settings.options.idleWhenSilent && picture == presented_ && drawing.lineChangedAt &&
           std::chrono::steady_clock::now() - *drawing.lineChangedAt >= kStillLineRest;
}

void ViewFrame::Present(IRenderer& renderer, const ViewSettings& settings) {
    renderer.SetVSync(settings.options.vsync);
    const std::int32_t result = renderer.Present();
    if (DeviceLost(result) && parts_.session.MarkLost()) parts_.windows.PostRendererLost();
    occluded_ = result == kPresentOccluded;
    presented_ = occluded_ ? std::optional<PresentedPicture>{}
                           : PresentedPicture{settings.zoom, settings.scroll, settings.backgroundColor};
}

} // namespace ondavix
