#include "view/Tavorin.h"

#include "base/OndavixError.h"
#include "captions/CaptionScale.h"
#include "view/FramePainter.h"
#include "view/OwnFrameMark.h"
#include "view/TavorinParts.h"

namespace ondavix {
namespace {

// Stopping, rebuilding and destroying the view cannot run inside one of its frames, nor inside the
// wait for its render thread to end (which delivers messages other threads send meanwhile).
void RefuseInsideFrame(const TTavorin& view) {
    if (view.InOwnFrame()) throw OndavixError("Error: rendering cannot be stopped or rebuilt from a frame.");
    if (view.StoppingRendering()) throw OndavixError("Error: rendering cannot be rebuilt while it is being stopped.");
}

class ScopedFlag {
public:
    explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~ScopedFlag() { flag_ = false; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& flag_;
};

// A view built without libraries draws only what its event or callback supplies.
const BassApi& BassOf(const TavorinPlatform& platform) {
    static const BassApi none;
    return platform.bass ? *platform.bass : none;
}

} // namespace

TTavorin::Parts::Parts(TTavorin& view, const TavorinPlatform& viewPlatform)
    : owner(view), platform(viewPlatform), source(BassOf(viewPlatform), viewPlatform.bindLibrariesLoadedSince) {
    if (!platform.createWindows || !platform.rendererFactory) throw OndavixError("Error: view platform incomplete");
}

TTavorin::TTavorin(const TavorinPlatform& platform) : parts_(std::make_unique<Parts>(*this, platform)) {
    Parts& p = *parts_;
    // The windows come up with the panel defaults: black, lowered bevel, no caption, the inner
    // panel filling the view with its placeholder visible, eleven hidden labels.
    p.windows = platform.createWindows(p);
    if (!p.windows) throw OndavixError("Error: view windows could not be created");
    p.captions = std::make_unique<ViewCaptions>(*p.windows);
    p.frame = std::make_unique<ViewFrame>(ViewFrameParts{this, *p.windows, p.session, p.settings, p.source, p.relayout});
    p.windows->SetViewColor(p.settings.Snapshot().backgroundColor);
    p.windows->SetBevelLowered(true);
    p.settings.Change([](ViewSettings& s) { s.showText = true; });
    p.constructed = true;
}

TTavorin::~TTavorin() {
    D3DFree();
    parts_->constructed = false;
    parts_->windows.reset(); // labels, placeholder, inner panel, then the view window
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void TTavorin::StartRendering() {
    if (InOwnFrame()) return; // a frame is running: it is rendering already
    Parts& p = *parts_;
    if (!p.session.Renderer()) D3DInit();
    if (!p.renderThread) {
        p.renderThread = std::make_unique<TTavorinRenderThread>([this] { return Render(); }, [this] { return Pacing(); });
    }
}

void TTavorin::StopRendering() {
    RefuseInsideFrame(*this);
    Parts& p = *parts_;
    if (!p.renderThread) return;
    p.renderThread->Terminate();
    {
        // The frame in progress may be waiting for this thread (a handler sending a message to one
        // of the host's windows): its messages are delivered while the frame ends.
        const ScopedFlag stopping(p.stoppingRendering);
        const TTavorinRenderThread& thread = *p.renderThread;
        p.windows->WaitDeliveringSentMessages([&thread] { return thread.Finished(); });
    }
    p.relayout.PostIfKept(*p.windows);
    p.renderThread->WaitFor();
    p.renderThread.reset();
}

bool TTavorin::D3DInit() {
    RefuseInsideFrame(*this);
    Parts& p = *parts_;
    try {
        const ViewSettings settings = p.settings.Snapshot();
        p.windows->SetViewColor(settings.backgroundColorText);
        p.windows->SetInnerColor(settings.backgroundColorText);
        if (DoNotInitialize) return false;
        {
            const auto lock = p.frame->LockOutsideFrame();
            // The first line is fetched below on this thread, through the host's event or callback:
            // from there the view must not be freed or rebuilt under this initialisation either.
            const OwnFrameMark frame(this, p.relayout, *p.windows);
            UpdateLayout();
            // A renderer left from an earlier initialisation goes first (a lost one too).
            p.windows->SetInnerPresenting(false);
            p.frame->RendererReplaced();
            const Bounds inner = p.windows->InnerBounds();
            p.session.Open(*p.platform.rendererFactory, p.windows->InnerHandle(), inner.width, inner.height,
                           settings.antialiasing);
            IRenderer& renderer = *p.session.Renderer();
            p.session.Buffers().grid = FramePainter::MakeGrid(renderer, settings);
            // A view that cannot be seen asks its source for nothing: its first frame once seen
            // fetches the line and makes the buffer.
            if (p.windows->CanBeSeen()) p.frame->BuildLine(renderer);
            p.windows->SetPlaceholderVisible(false);
            p.windows->SetInnerPresenting(true);
        }
        SetCaptions();
        if (AutomaticRendering()) StartRendering();
        return true;
    } catch (const OndavixError& failure) {
        if (SuppressErrors()) return false;
        // The fixed message of the component, with the platform's code of what failed beneath it.
        throw OndavixError("Error: Creating D3D Device!\r\rTTavorin.InitD3D()", failure.ResultCode());
    } catch (...) {
        if (SuppressErrors()) return false;
        throw OndavixError("Error: Creating D3D Device!\r\rTTavorin.InitD3D()");
    }
}

void TTavorin::D3DFree() {
    StopRendering();
    Parts& p = *parts_;
    if (p.session.Renderer()) p.windows->SetInnerPresenting(false);
    // Nothing is left to rebuild: a released view stays released until its host initialises it.
    p.session.Close();
    p.frame->RendererReplaced();
}

void TTavorin::D3DReInitialize() {
    RefuseInsideFrame(*this); // before the thread field, which the host thread may be writing
    const bool wasRendering = IsRendering();
    D3DFree();
    UpdateLayout();
    D3DInit();
    if (wasRendering) StartRendering();
}

void TTavorin::Close() {
    StopRendering();
    try {
        SetChannel(0);
        parts_->frame->ResetWorldMatrix();
    } catch (...) {
        // Closing goes on whatever failed above.
    }
    D3DFree();
}

FrameOutcome TTavorin::Render() { return parts_->frame->Render(); }

void TTavorin::UpdateLayout() { parts_->captions->Place(parts_->settings.Snapshot()); }

void TTavorin::SetCaptions() {
    Parts& p = *parts_;
    p.captions->Write(p.settings.Snapshot(), [&p] { return p.source.SampleRate(p.settings.Snapshot().customSampleRate); },
                      p.source.FftSize());
}

void TTavorin::ShowAt(const Bounds& bounds) {
    parts_->windows->SetViewBounds(bounds);
    parts_->windows->ShowView();
}

// ---------------------------------------------------------------------------------------------
// What the windows report

void TTavorin::Parts::HandleResize() {
    if (!constructed) return;
    if (owner.InOwnFrame() || stoppingRendering) {
        // The window has its new size already and nobody resizes it again: the layout catches up
        // from the message loop once the frame or the stop is over.
        relayout.Keep(true);
        return;
    }
    const bool wasRendering = owner.IsRendering();
    owner.D3DFree();
    owner.UpdateLayout();
    if (wasRendering) owner.StartRendering();
}

// The view laid out again: the captions of a window whose DPI changed are measured and placed
// anew, the inner panel with them (its margins follow the font): a view with a renderer is rebuilt
// for the panel's new size, as a resize does; one rendering goes on rendering. A resize that had to
// wait is laid out here the same way: by now the view may have stopped or started rendering, so its
// renderer is rebuilt for the new size rather than released as a resize of a view not rendering
// would.
void TTavorin::Parts::HandleRelayout() {
    if (!constructed || (UsableDpi(windows->Dpi()) == captions->Dpi() && !relayout.ResizeWaiting())) return;
    if (owner.InOwnFrame() || stoppingRendering) {
        // The frame or the stop is not over yet: its end posts the layout back to the message loop.
        relayout.Keep(false);
        return;
    }
    relayout.TakeResize();
    if (session.Renderer()) {
        owner.D3DReInitialize();
        return;
    }
    owner.UpdateLayout();
    owner.SetCaptions();
}

void TTavorin::Parts::HandleRendererLost() {
    if (session.State() != RenderSessionState::Lost) return; // rebuilt or released meanwhile
    if (owner.InOwnFrame()) {
        // A frame handler is dispatching messages: the rebuild has to wait for the frame to end.
        windows->PostRendererLost();
        return;
    }
    try {
        owner.D3DReInitialize(); // keeps the view rendering if it was
    } catch (...) {
        // Nobody called for this rebuild, so nobody can take its failure: the view stays without
        // a renderer until its host initialises it again.
    }
}

// A swap chain must not present into a window that is gone: some drivers end the process for it.
// The windows still exist while their destruction is announced, so the render thread can stop and
// the renderer can let go of them cleanly; a later initialisation fails on the missing windows.
void TTavorin::Parts::HandleWindowsDestroyed() {
    if (owner.InOwnFrame()) return; // the frame's own thread cannot wait for itself; it ends with the frame
    owner.D3DFree();
}

void TTavorin::Parts::HandleVisibilityMayHaveChanged() {
    if (renderThread) renderThread->LookAgain();
}

// Each handler runs as a copy, so that it may assign its own event while it runs.
bool TTavorin::ForwardInput(InputEvent& event) {
    try {
        switch (event.kind) {
        case InputKind::MouseMove:
            if (const auto handler = OnMouseMove) handler(*this, event.x, event.y);
            break;
        case InputKind::MouseDown:
            if (const auto handler = OnMouseDown) handler(*this, event.button, event.x, event.y);
            break;
        case InputKind::MouseUp:
            if (const auto handler = OnMouseUp) handler(*this, event.button, event.x, event.y);
            break;
        case InputKind::DblClick:
            if (const auto handler = OnDblClick) handler(*this, event.x, event.y);
            break;
        case InputKind::MouseWheel:
            if (const auto handler = OnMouseWheel) handler(*this, event.wheelDelta);
            break;
        case InputKind::KeyDown:
            if (const auto handler = OnKeyDown) handler(*this, event.charCode);
            break;
        }
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace ondavix
