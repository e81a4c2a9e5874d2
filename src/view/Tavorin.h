#pragma once
// TTavorin, the spectrum view: a panel in a host window with an inner 3D panel and eleven caption
// labels around it. It owns its windows (through IViewWindows), its renderer and vertex buffers
// (through IRenderer), a re-entrant render lock and a render thread that draws about every 10 ms.
//
// Threads: everything here runs on the thread that owns the view's windows, except Render, which
// the render thread calls with the render lock held. Values the render thread reads every frame
// are atomics, written without the lock; FFT size changes and renderer set-up take the lock.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/BassApi.h"
#include "audio/FrameFetch.h"
#include "ondavix/OndavixDefs.h"
#include "scene/ColorVertex.h"
#include "scene/LogFrequencyAxis.h"
#include "scene/Matrix4.h"
#include "view/FrameOutcome.h"
#include "view/FramePacing.h"
#include "view/RenderBackend.h"
#include "view/FramePoints.h"
#include "view/TavorinRenderThread.h"
#include "view/ViewOptions.h"
#include "view/ViewWindows.h"
#include "view/frame/FramePipeline.h"

namespace ondavix {

enum class TTavAmplitudeMode : std::uint8_t { tavamLinear, tavamExponential };
enum class TTavSpectrumColor : std::uint8_t { tavscYellowRed, tavscBlueRed };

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

// The line at one point: the frequency of the value there and its level.
struct LineValue {
    double hertz;
    double levelDb; // 20 log10 of the value as drawn; -200 for silence and below
};

// What a view is built on: its windows, its renderer factory and the bound audio libraries.
struct TavorinPlatform {
    std::function<std::unique_ptr<IViewWindows>(IViewWindowEvents&)> createWindows;
    IRendererFactory* rendererFactory = nullptr; // not owned; outlives the view
    const BassApi* bass = nullptr;               // not owned; outlives the view
    // Binds into *bass the libraries the host has loaded since it was made (a host that sets up its
    // audio after its first view); may be empty.
    std::function<void()> bindLibrariesLoadedSince;
};

class TTavorin final : private IViewWindowEvents {
public:
    explicit TTavorin(const TavorinPlatform& platform);
    ~TTavorin() override;
    TTavorin(const TTavorin&) = delete;
    TTavorin& operator=(const TTavorin&) = delete;

    // Life cycle.
    void StartRendering();
    void StopRendering();
    bool D3DInit();
    void D3DFree();
    void D3DReInitialize();
    void Close();
    // Draws one frame; nothing, and the source is not asked, while the view cannot be seen.
    FrameOutcome Render();
    void SetCaptions();
    void UpdateLayout();

    // Properties.
    std::uint32_t Channel() const { return FChannel.load(); }
    void SetChannel(std::uint32_t value);
    double GFXZoom() const { return FGFXZoom.load(); }
    void SetGFXZoom(double value);
    double GFXScroll() const { return FGFXScroll.load(); }
    void SetGFXScroll(double value);
    double GFXAmplitude() const;
    void SetGFXAmplitude(double value);
    double StoredAmplitude() const { return FGFXAmplitude.load(); }
    TTavAmplitudeMode GFXAmplitudeMode() const { return FGFXAmplitudeMode; }
    void SetGFXAmplitudeMode(TTavAmplitudeMode mode) { FGFXAmplitudeMode = mode; }
    std::int32_t CustomSampleRate() const { return FCustomSampleRate.load(); }
    void SetCustomSampleRate(std::int32_t value);
    std::uint32_t BASSFFTFlag() const { return FBASSFFTFlag; }
    void SetBASSFFTFlag(std::uint32_t value);
    std::uint32_t FftSize() const { return FFT_SIZE; }
    std::uint32_t BufferChunkSize() const { return FBufferChunkSize.load(); }

    bool AutomaticRendering() const { return FAutomaticRendering; }
    void SetAutomaticRendering(bool value) { FAutomaticRendering = value; }
    bool SuppressErrors() const { return bSuppressErrors.load(); }
    void SetSuppressErrors(bool value) { bSuppressErrors = value; }
    std::uint32_t SpectrumBackColor() const { return FBackgroundColor.load(); }
    void SetSpectrumBackColor(std::uint32_t argb) { FBackgroundColor = argb; }
    WindowColor BackgroundColorText() const { return FBackgroundColorText; }
    void SetBackgroundColorText(WindowColor color) { FBackgroundColorText = color; }
    std::uint32_t GridColor() const { return FGridColor; }
    void SetGridColor(std::uint32_t argb) { FGridColor = argb; }
    std::uint32_t Antialiasing() const { return FAntialiasing; }
    void SetAntialiasing(std::uint32_t value) { FAntialiasing = value; }
    bool ShowText() const { return FShowText; }
    void SetShowText(bool value) { FShowText = value; }
    bool ShowGridLines() const { return FShowGridLines; }
    void SetShowGridLines(bool value) { FShowGridLines = value; }
    bool GradientGrid() const { return FGradientGrid; }
    void SetGradientGrid(bool value) { FGradientGrid = value; }
    // The stored scheme byte: 0 yellow-red, 1 blue-red; other values draw no line.
    std::uint8_t SpectrumColor() const { return FSpectrumColor.load(); }
    void SetSpectrumColor(std::uint8_t value) { FSpectrumColor = value; }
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
    const FontSpec& Font() const { return font_; }
    void SetFontSize(int points) { font_.size = points; }
    void SetFontColor(WindowColor color) { font_.color = color; }
    std::int32_t WASAPIOutputDevice() const { return WASAPIOutputDevice_.load(); }
    void SetWASAPIOutputDevice(std::int32_t device) { WASAPIOutputDevice_ = device; }
    t_Tavorin_OnNeedFFTData CallbackOnNeedFFTData() const { return CallbackOnNeedFFTData_.load(); }
    void SetCallbackOnNeedFFTData(t_Tavorin_OnNeedFFTData callback) { CallbackOnNeedFFTData_ = callback; }

    // The options beyond the parameter record; they apply from the next frame.
    ViewOptions Options() const;
    // Throws OndavixError for options that are not usable (OptionsUsable); nothing changes then.
    void SetOptions(const ViewOptions& options);
    // How the render thread paces the frames: the options' frame rate limit and vertical sync.
    PacingOptions Pacing() const;
    // The line under a point of the view's client area; nothing outside the 3D area, beside the
    // drawn part of the line, or before a line has been drawn.
    std::optional<LineValue> ValueAt(int x, int y) const;
    // The points of the line last drawn, with the levels ValueAt gives at the same places; none
    // before a line has been drawn.
    std::vector<SpectrumPoint> Spectrum() const;

    // Frame events run on the render thread under the render lock, so they are swapped under it.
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
    IRenderer* Renderer() const { return Renderer_.get(); }
    bool IsRendering() const { return RenderThread_ != nullptr; }
    // True on the thread that runs one of this view's frames (its handlers and callbacks): the view
    // cannot be destroyed from there.
    bool InOwnFrame() const;
    // True while StopRendering waits for the render thread, delivering sent messages: code those
    // messages run cannot stop, rebuild or destroy the view either.
    bool StoppingRendering() const { return stoppingRendering_; }
    IViewWindows& Windows() { return *windows_; }
    const Matrix4& WorldMatrix() const { return matWorld; }

private:
    class ViewFrameInputs;
    class FrameMark;

    void HandleResize() override;
    bool ForwardInput(InputEvent& event) override;
    void HandleRendererLost() override;
    void ReportPresentResult(std::int32_t result);
    void HandleWindowsDestroyed() override;
    void HandleVisibilityMayHaveChanged() override;
    void HandleRelayout() override;
    void PostWaitingLayout();
    // The render lock for a call from outside the frame: the messages sent to the calling thread
    // are delivered while it waits, since the frame holding the lock may be waiting in a handler
    // that sends a message to this very thread (a host updating a status label).
    std::unique_lock<std::recursive_mutex> LockOutsideFrame();

    void InitGridVertexes(IRenderer& device, VertexBufferRef& buffer);
    void InitGradientGridVertexes(IRenderer& device, VertexBufferRef& buffer);
    void CreateGridBuffer(IRenderer& device, VertexBufferRef& buffer, std::span<const TColorVertex> vertices);
    void BuildFFTVertexes(IRenderer& device, VertexBufferRef& buffer, std::uint32_t channel);
    FetchResult FetchFFTData(std::uint32_t channel, std::span<float> buffer);
    void DrawHistory(IRenderer& renderer, VisibleRange range);
    void SetFrequencyCaptions(int panelLeft, int clientWidth, int rate, char separator, const std::string& thousands);
    void SetBandCaptions(const ViewOptions& options, int rate, int panelLeft, int clientWidth, char separator);
    void SetLogFrequencyCaptions(const LogFrequencyAxis& axis, int panelLeft, int clientWidth, char separator,
                                 const std::string& thousands);
    void SetGridMatrices();
    void SetSpectrumMatrices();

    const TavorinPlatform platform_;
    const BassApi& bass_;

    // Fields the render thread reads every frame.
    std::atomic<std::uint32_t> FChannel{0};
    std::atomic<double> FGFXZoom{1.0};
    std::atomic<double> FGFXScroll{0.0};
    std::atomic<std::uint32_t> FBackgroundColor{0};
    WindowColor FBackgroundColorText = 0;
    std::uint32_t FGridColor = 0x33333333;
    TTavorinBeforeD3DRender FBeforeD3DRender;
    TTavorinAfterD3DRender FAfterD3DRender;
    std::atomic<bool> bSuppressErrors{false};
    VertexBufferRef VertexBuffer_Grid;
    VertexBufferRef VertexBuffer_FFT;
    Matrix4 matWorld{};
    std::uint32_t FAntialiasing = 4;
    bool FShowText = false; // the constructor turns it on after zoom and scroll are set
    bool FShowGridLines = true;
    bool FGradientGrid = false;
    TTavorinOnNeedFFTData FOnNeedFFTData;
    std::atomic<std::int32_t> FCustomSampleRate{0};
    std::recursive_mutex FRenderCriticalSection;
    std::atomic<double> FGFXAmplitude{1.0};
    TTavAmplitudeMode FGFXAmplitudeMode = TTavAmplitudeMode::tavamLinear;
    std::atomic<std::uint8_t> FSpectrumColor{0};
    bool FAutomaticRendering = true;
    std::atomic<std::uint32_t> FBufferChunkSize{0};
    std::uint32_t FBASSFFTFlag = 0x80000004u; // changed with FFT_SIZE, under the render lock
    std::uint32_t FFT_SIZE = 2048;

    // The options: written on the window thread, copied by each frame. Its mutex is never held
    // while anything else runs.
    mutable std::mutex optionsMutex_;
    ViewOptions options_;
    // The held peaks' line, and the recent lines: a ring of slots of one line each on the device,
    // the newest line among them, so that a frame writes one line and draws the others from there.
    VertexBufferRef VertexBuffer_Peak;
    VertexBufferRef VertexBuffer_History;
    // The frame from the source's values to the buffers above and VertexBuffer_FFT, with its own
    // state (smoothing, peaks, history ring), under the render lock; the values of the line last
    // drawn, for ValueAt on the window thread.
    FramePipeline frame_;
    bool logCaptions_ = false; // window thread: the frequency captions follow a logarithmic axis
    std::unique_ptr<IRenderer> Renderer_;
    std::atomic<bool> hasRenderer_{false};
    // Set by the frame whose Present found the device gone; the window thread rebuilds the
    // renderer and clears it. Frames draw nothing meanwhile.
    std::atomic<bool> rendererLost_{false};
    // Under the render lock: the last Present said the window is covered; the next frame asks the
    // swap chain before it fetches anything.
    bool occluded_ = false;
    // Under the render lock: what the last frame presented showed, beyond the line; none when the
    // swap chain may no longer show it (new, covered, or the view out of sight since).
    struct PresentedPicture {
        double zoom, scroll;
        std::uint32_t background;
        bool operator==(const PresentedPicture&) const = default;
    };
    std::optional<PresentedPicture> presented_;
    std::atomic<bool> forgetPresented_{false};
    std::atomic<t_Tavorin_OnNeedFFTData> CallbackOnNeedFFTData_{nullptr};
    std::unique_ptr<TTavorinRenderThread> RenderThread_;
    bool stoppingRendering_ = false; // window thread only
    std::atomic<std::int32_t> WASAPIOutputDevice_{-1};
    FontSpec font_;
    int captionDpi_ = 96; // the DPI the captions were last laid out at (window thread only)
    // A resize or DPI change that came while the view could not lay itself out (inside one of its
    // frames, or while rendering stops): set on the window thread, posted back to it when that is
    // over, where HandleRelayout lays the view out for its window's size and DPI of the moment.
    std::atomic<bool> layoutWaiting_{false};
    bool resizeWaiting_ = false; // one of them a resize (window thread only)

    std::unique_ptr<IViewWindows> windows_; // last: its windows report to this object
    bool constructed_ = false;
};

} // namespace ondavix
