#pragma once
// TTavorin, the spectrum view: a panel in a host window with an inner 3D panel and eleven caption
// labels around it, drawn by a render thread of its own about every 10 ms. This is the component's
// surface; its parts (settings, source, captions, render session, frame, render loop) live behind
// it (view/TavorinParts.h) and never call back into it.
//
// Threads: every call runs on the thread that owns the view's windows (the window thread) unless
// its line says otherwise. Render runs on the render thread, or on a host's thread that draws
// frames itself; the frame handlers run inside it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "audio/BassApi.h"
#include "ondavix/OndavixDefs.h"
#include "scene/Matrix4.h"
#include "view/FrameOutcome.h"
#include "view/FramePacing.h"
#include "view/FramePoints.h"
#include "view/LineReadout.h"
#include "view/RenderBackend.h"
#include "view/ViewOptions.h"
#include "view/ViewSettings.h"
#include "view/ViewWindows.h"

namespace ondavix {

class TTavorin;

// Events: "assigned" means non-empty.
using TTavorinBeforeD3DRender = std::function<void(TTavorin& Sender)>;
using TTavorinAfterD3DRender = std::function<void(TTavorin& Sender)>;
using TTavorinOnD3DDestroy = std::function<void(TTavorin& Sender)>;
using TTavorinOnMouse = std::function<void(TTavorin& Sender, int Button, int X, int Y)>;
using TTavorinOnMouseMove = std::function<void(TTavorin& Sender, int X, int Y)>;
using TTavorinOnDblClick = std::function<void(TTavorin& Sender, int X, int Y)>;
using TTavorinOnMouseWheel = std::function<void(TTavorin& Sender, std::int16_t& WheelDelta)>;
using TTavorinOnKeyDown = std::function<void(TTavorin& Sender, std::uint16_t& CharCode)>;
using TTavorinOnNeedFFTData = std::function<std::int32_t(TTavorin& Sender, float* Data, std::int32_t ValuesCount)>;

// What a view is built on: its windows, its renderer factory and the bound audio libraries.
struct TavorinPlatform {
    std::function<std::unique_ptr<IViewWindows>(IViewWindowEvents&)> createWindows;
    IRendererFactory* rendererFactory = nullptr; // not owned; outlives the view
    const BassApi* bass = nullptr;               // not owned; outlives the view
    // Binds into *bass the libraries the host has loaded since it was made (a host that sets up its
    // audio after its first view); may be empty.
    std::function<void()> bindLibrariesLoadedSince;
};

class TTavorin final {
public:
    explicit TTavorin(const TavorinPlatform& platform);
    ~TTavorin();
    TTavorin(const TTavorin&) = delete;
    TTavorin& operator=(const TTavorin&) = delete;

    // Life cycle. None of these can run inside one of the view's frames or while it stops
    // rendering (they raise an error there; StartRendering does nothing inside a frame).
    void StartRendering();
    void StopRendering();
    // Makes the renderer and starts rendering (AutomaticRendering); false when it failed and errors
    // are suppressed, or with DoNotInitialize.
    bool D3DInit();
    void D3DFree();
    void D3DReInitialize();
    void Close();
    // Render thread (or a host thread drawing frames itself): one frame; nothing, and the source is
    // not asked, while the view cannot be seen.
    FrameOutcome Render();
    // The captions' texts and places for the settings of the moment.
    void SetCaptions();
    // The inner panel and the labels placed for the view's size, font and DPI.
    void UpdateLayout();
    // Places the view in its host window's client area and shows it.
    void ShowAt(const Bounds& bounds);

    // Several settings changed as one: the captions are laid out once, when the change is
    // committed (or, quietly, when it ends without a commit), instead of after each setter.
    class SettingsChange {
    public:
        explicit SettingsChange(TTavorin& view);
        ~SettingsChange();
        SettingsChange(const SettingsChange&) = delete;
        SettingsChange& operator=(const SettingsChange&) = delete;
        // Lays out the captions when a setter asked for it; raises as SetCaptions does.
        void Commit();

    private:
        TTavorin& view_;
        bool open_ = true;
    };

    // Properties. Getters may be called from any thread; setters on the window thread.
    std::uint32_t Channel() const;
    void SetChannel(std::uint32_t value);
    double GFXZoom() const;
    void SetGFXZoom(double value);
    double GFXScroll() const;
    void SetGFXScroll(double value);
    double GFXAmplitude() const;
    void SetGFXAmplitude(double value);
    double StoredAmplitude() const;
    TTavAmplitudeMode GFXAmplitudeMode() const;
    void SetGFXAmplitudeMode(TTavAmplitudeMode mode);
    std::int32_t CustomSampleRate() const;
    void SetCustomSampleRate(std::int32_t value);
    std::uint32_t BASSFFTFlag() const;
    // Takes the render lock: waits for the frame in progress.
    void SetBASSFFTFlag(std::uint32_t value);
    std::uint32_t FftSize() const;
    std::uint32_t BufferChunkSize() const;

    bool AutomaticRendering() const;
    void SetAutomaticRendering(bool value);
    bool SuppressErrors() const;
    void SetSuppressErrors(bool value);
    std::uint32_t SpectrumBackColor() const;
    void SetSpectrumBackColor(std::uint32_t argb);
    WindowColor BackgroundColorText() const;
    void SetBackgroundColorText(WindowColor color);
    std::uint32_t GridColor() const;
    void SetGridColor(std::uint32_t argb);
    std::uint32_t Antialiasing() const;
    void SetAntialiasing(std::uint32_t value);
    bool ShowText() const;
    void SetShowText(bool value);
    bool ShowGridLines() const;
    void SetShowGridLines(bool value);
    bool GradientGrid() const;
    void SetGradientGrid(bool value);
    // The stored scheme byte: 0 yellow-red, 1 blue-red; other values draw no line.
    std::uint8_t SpectrumColor() const;
    void SetSpectrumColor(std::uint8_t value);
    // Window thread, these and the panel's below: they are the windows' own.
    WindowColor Panel3DColor() const;
    void SetPanel3DColor(WindowColor color);
    Picture Panel3DPicture() const;
    // Keeps a copy; a picture whose pixels do not match its size is refused.
    void SetPanel3DPicture(const Picture& picture);
    bool Panel3DPictureVisible() const;
    void SetPanel3DPictureVisible(bool visible);
    // The view panel's own colour and frame.
    WindowColor PanelColor() const;
    void SetPanelColor(WindowColor color);
    bool BevelLowered() const;
    void SetBevelLowered(bool lowered);
    FontSpec Font() const;
    void SetFontSize(int points);
    void SetFontColor(WindowColor color);
    std::int32_t WASAPIOutputDevice() const;
    void SetWASAPIOutputDevice(std::int32_t device);
    t_Tavorin_OnNeedFFTData CallbackOnNeedFFTData() const;
    void SetCallbackOnNeedFFTData(t_Tavorin_OnNeedFFTData callback);

    // The options beyond the parameter record; they apply from the next frame. Any thread.
    ViewOptions Options() const;
    // Throws OndavixError for options that are not usable (OptionsUsable), or that the captions
    // cannot show; nothing changes then.
    void SetOptions(const ViewOptions& options);
    // Any thread: how the render thread paces the frames.
    PacingOptions Pacing() const;
    // Any thread: the line under a point of the view's client area; nothing outside the 3D area,
    // beside the drawn part of the line, or before a line has been drawn.
    std::optional<LineValue> ValueAt(int x, int y) const;
    // Any thread: the points of the line last drawn, with the levels ValueAt gives at the same
    // places; none before a line has been drawn.
    std::vector<SpectrumPoint> Spectrum() const;

    // Frame events run on the render thread under the render lock, so these take it.
    void SetBeforeD3DRender(TTavorinBeforeD3DRender handler);
    void SetAfterD3DRender(TTavorinAfterD3DRender handler);
    void SetOnNeedFFTData(TTavorinOnNeedFFTData handler);

    // Input events, raised on the window thread.
    TTavorinOnMouse OnMouseDown;
    TTavorinOnMouse OnMouseUp;
    TTavorinOnMouseMove OnMouseMove;
    TTavorinOnDblClick OnDblClick;
    TTavorinOnMouseWheel OnMouseWheel;
    TTavorinOnKeyDown OnKeyDown;
    TTavorinOnD3DDestroy OnD3DDestroy; // stored; the view never raises it

    // Public state.
    bool DoNotInitialize = false;
    // The renderer, while there is one.
    IRenderer* Renderer() const;
    bool IsRendering() const;
    // Any thread: true on the thread that runs one of this view's frames (its handlers and
    // callbacks): the view cannot be destroyed from there.
    bool InOwnFrame() const;
    // True while StopRendering waits for the render thread, delivering sent messages: code those
    // messages run cannot stop, rebuild or destroy the view either.
    bool StoppingRendering() const;
    // The view's windows, for tests and tools that look at them.
    IViewWindows& Windows();
    // The world matrix the last frame set.
    const Matrix4& WorldMatrix() const;

private:
    class Parts;
    friend class SettingsChange;

    // Lays out the captions now, or once the open SettingsChange commits.
    void CaptionsChanged();
    bool ForwardInput(InputEvent& event);

    std::unique_ptr<Parts> parts_;
};

} // namespace ondavix
