// The exports. Each checks its handles, then runs inside a guard that turns every failure into the
// failure value (nothing thrown inside the library reaches the host), with the floating-point
// exceptions masked whatever the host unmasked.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "audio/BassBinding.h"
#include "d3d/D3DRendererBackend.h"
#include "library/LibraryHold.h"
#include "library/LiveViews.h"
#include "base/FloatingPointExceptionsMasked.h"
#include "base/OndavixError.h"
#include "library/OptionsRecord.h"
#include "library/ReleaseOnReturn.h"
#include "library/ParamsRecord.h"
#include "ondavix/OndavixDefs.h"
#include "view/Tavorin.h"
#include "widgets/Win32ViewWindows.h"

namespace {

using ondavix::TTavorin;

constexpr std::int32_t kSuccess = -1;
constexpr std::int32_t kFailure = 0;

ondavix::LiveViews& Views() {
    static ondavix::LiveViews views;
    return views;
}

ondavix::LibraryHold& Hold() {
    static ondavix::LibraryHold hold;
    return hold;
}

ondavix::IRendererFactory& RendererFactory() {
    static const std::unique_ptr<ondavix::IRendererFactory> factory = ondavix::CreateD3DRendererFactory();
    return *factory;
}

TTavorin* LiveView(t_Tavorin_Display display) {
    if (!display || !Views().Contains(display)) return nullptr;
    return static_cast<TTavorin*>(display);
}

// Runs body on a live view; any failure gives kFailure.
template <typename Body>
std::int32_t Guarded(t_Tavorin_Display display, Body&& body) {
    const ondavix::FloatingPointExceptionsMasked masked;
    TTavorin* view = LiveView(display);
    if (!view) return kFailure;
    try {
        body(*view);
        return kSuccess;
    } catch (...) {
        return kFailure;
    }
}

void FitToClientArea(TTavorin& view, HWND parent) {
    RECT client{};
    if (!GetClientRect(parent, &client)) throw ondavix::OndavixError("Error: GetClientRect");
    view.ShowAt({0, 0, client.right - client.left, client.bottom - client.top});
}

} // namespace

extern "C" {

t_Tavorin_Display ONDAVIX_CALL Tavorin_Create(const t_Tavorin_CreateParams* Params) {
    if (!Params || !Params->ParentWindow || !IsWindow(Params->ParentWindow)) return nullptr;
    const ondavix::FloatingPointExceptionsMasked masked;
    TTavorin* view = nullptr;
    try {
        // Binding allocates: its failure must not leave the library as an exception either.
        ondavix::EnsureProcessBassBound();
        const HWND parent = Params->ParentWindow;
        ondavix::TavorinPlatform platform;
        platform.createWindows = [parent](ondavix::IViewWindowEvents& events) {
            return ondavix::CreateViewWindows(parent, events);
        };
        platform.rendererFactory = &RendererFactory();
        platform.bass = &ondavix::ProcessBass();
        platform.bindLibrariesLoadedSince = &ondavix::BindProcessBassLoadedSince;
        auto created = std::make_unique<TTavorin>(platform);
        Views().Add(created.get());
        view = created.release(); // the host owns it from here until Tavorin_Free
        Hold().ViewAdded();
        view->SetAntialiasing(Params->Antialiasing);
        FitToClientArea(*view, parent);
        view->StartRendering();
    } catch (...) {
        // The view, if it exists, stays without a running renderer and is still the host's.
    }
    return view;
}

// Tavorin_Free's body; its entry (FreeExportEntry.cpp) releases *release, when set, after leaving
// the library. release points into the entry's frame.
std::int32_t ONDAVIX_CALL TavorinFreeBody(t_Tavorin_Display Display, HMODULE* release) {
    const ondavix::FloatingPointExceptionsMasked masked;
    TTavorin* view = LiveView(Display);
    // A view freed from its own frame (the host's callback) would have to wait for that frame to end;
    // one freed while it waits for its render thread (from a message delivered meanwhile) would be
    // destroyed under that wait.
    if (!view || view->InOwnFrame() || view->StoppingRendering() || !Views().Remove(view)) return kFailure;
    try {
        std::unique_ptr<TTavorin> owned(view);
        owned.reset();
        *release = Hold().ViewRemoved();
        if (*release) ondavix::NoteReleaseOnReturn(release);
        return kSuccess;
    } catch (...) {
        return kFailure;
    }
}

std::int32_t ONDAVIX_CALL Tavorin_SetChannel(t_Tavorin_Display Display, uint32_t Channel, int32_t WASAPIOutputDevice) {
    return Guarded(Display, [&](TTavorin& view) {
        view.SetChannel(Channel);
        view.SetWASAPIOutputDevice(WASAPIOutputDevice);
    });
}

uint32_t ONDAVIX_CALL Tavorin_GetChannel(t_Tavorin_Display Display) {
    TTavorin* view = LiveView(Display);
    return view ? view->Channel() : 0;
}

std::int32_t ONDAVIX_CALL Tavorin_ReAlign(t_Tavorin_Display Display, HWND ParentWindow) {
    if (!ParentWindow) return kFailure;
    return Guarded(Display, [&](TTavorin& view) {
        view.D3DFree();
        FitToClientArea(view, ParentWindow);
        view.D3DReInitialize();
        view.StartRendering();
    });
}

std::int32_t ONDAVIX_CALL Tavorin_GetParams(t_Tavorin_Display Display, t_Tavorin_Params* Params) {
    if (!Params) return kFailure;
    return Guarded(Display, [&](TTavorin& view) { ondavix::FillParams(view, *Params); });
}

std::int32_t ONDAVIX_CALL Tavorin_SetParams(t_Tavorin_Display Display, const t_Tavorin_Params* Params) {
    if (!Params) return kFailure;
    return Guarded(Display, [&](TTavorin& view) { ondavix::ApplyParams(view, *Params); });
}

std::int32_t ONDAVIX_CALL Tavorin_ReInitialize(t_Tavorin_Display Display) {
    return Guarded(Display, [&](TTavorin& view) { view.D3DReInitialize(); });
}

std::int32_t ONDAVIX_CALL Tavorin_GetOptions(t_Tavorin_Display Display, t_Tavorin_Options* Options) {
    if (!Options || !ondavix::KnownOptionsSize(*Options)) return kFailure;
    return Guarded(Display, [&](TTavorin& view) { ondavix::FillOptions(view, *Options); });
}

std::int32_t ONDAVIX_CALL Tavorin_SetOptions(t_Tavorin_Display Display, const t_Tavorin_Options* Options) {
    if (!Options || !ondavix::KnownOptionsSize(*Options)) return kFailure;
    return Guarded(Display, [&](TTavorin& view) { ondavix::ApplyOptions(view, *Options); });
}

std::int32_t ONDAVIX_CALL Tavorin_GetValueAt(t_Tavorin_Display Display, std::int32_t X, std::int32_t Y,
                                             double* FrequencyHz, double* LevelDb) {
    const ondavix::FloatingPointExceptionsMasked masked;
    TTavorin* view = LiveView(Display);
    if (!view || !FrequencyHz || !LevelDb) return kFailure;
    try {
        const auto value = view->ValueAt(X, Y);
        if (!value) return kFailure;
        *FrequencyHz = value->hertz;
        *LevelDb = value->levelDb;
        return kSuccess;
    } catch (...) {
        return kFailure;
    }
}

std::int32_t ONDAVIX_CALL Tavorin_GetSpectrum(t_Tavorin_Display Display, t_Tavorin_SpectrumPoint* Points,
                                              std::int32_t Capacity) {
    const ondavix::FloatingPointExceptionsMasked masked;
    TTavorin* view = LiveView(Display);
    if (!view || (Points && Capacity <= 0)) return 0;
    try {
        const std::vector<ondavix::SpectrumPoint> points = view->Spectrum();
        constexpr std::size_t kMostPoints = 0x7FFFFFFF; // what the count can say
        const std::size_t available = std::min(points.size(), kMostPoints);
        if (!Points) return static_cast<std::int32_t>(available);
        const std::size_t written = std::min(available, static_cast<std::size_t>(Capacity));
        for (std::size_t i = 0; i < written; ++i) {
            const ondavix::SpectrumPoint& p = points[i];
            Points[i] = t_Tavorin_SpectrumPoint{p.frequencyHz, p.lowHz, p.highHz, p.levelDb, p.peakDb};
        }
        return static_cast<std::int32_t>(written);
    } catch (...) {
        return 0;
    }
}

} // extern "C"
