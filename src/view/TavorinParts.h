#pragma once
// What a TTavorin is made of, behind its surface: its settings, its source, its windows with their
// captions, its render session, its frame and its render thread. The component orchestrates them;
// none of them calls back into it. The windows report here (IViewWindowEvents), and the component
// answers.
#include <memory>

#include "audio/ViewSource.h"
#include "view/PendingRelayout.h"
#include "view/RenderSession.h"
#include "view/Tavorin.h"
#include "view/TavorinRenderThread.h"
#include "view/ViewCaptions.h"
#include "view/ViewFrame.h"
#include "view/ViewSettings.h"

namespace ondavix {

class TTavorin::Parts final : public IViewWindowEvents {
public:
    Parts(TTavorin& owner, const TavorinPlatform& platform);

    void HandleResize() override;
    bool ForwardInput(InputEvent& event) override { return owner.ForwardInput(event); }
    void HandleRendererLost() override;
    void HandleWindowsDestroyed() override;
    void HandleVisibilityMayHaveChanged() override;
    void HandleRelayout() override;

    TTavorin& owner;
    const TavorinPlatform platform;
    ViewSettingsStore settings;
    ViewSource source;
    PendingRelayout relayout;
    RenderSession session;
    std::unique_ptr<IViewWindows> windows; // made by the constructor, let go first by the destructor
    std::unique_ptr<ViewCaptions> captions;
    std::unique_ptr<ViewFrame> frame;
    std::unique_ptr<TTavorinRenderThread> renderThread;
    bool stoppingRendering = false; // window thread only
    bool constructed = false;
    // Window thread: the SettingsChange objects open, and whether a setter asked for captions.
    int captionHolds = 0;
    bool captionsWaiting = false;
};

} // namespace ondavix
