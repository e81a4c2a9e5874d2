#include "view/Tavorin.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "audio/FftSize.h"
#include "audio/LevelScale.h"
#include "audio/OctaveBands.h"
#include "captions/CaptionPositions.h"
#include "captions/CaptionSampleRate.h"
#include "captions/CaptionScale.h"
#include "captions/CaptionTexts.h"
#include "captions/OctaveCaptions.h"
#include "base/OndavixError.h"
#include "scene/ArgbColor.h"
#include "scene/FrameTransforms.h"
#include "scene/GridMesh.h"
#include "scene/LinePixels.h"
#include "scene/MatrixMath.h"
#include "scene/ValueUnderPixel.h"
#include "scene/BandBarMesh.h"
#include "scene/FrequencyLineMesh.h"
#include "view/PanelLayout.h"

namespace ondavix {
namespace {

// The view whose frame runs on this thread, if any. A frame's handlers run on the render thread
// (from its very first frame, before the host thread has even stored the thread object) or, when
// a host calls Render itself, on the host's: either way the frame cannot wait for itself to end
// nor have its renderer released under it.
thread_local const TTavorin* viewInFrame = nullptr;

// Stopping, rebuilding and destroying the view cannot run inside one of its frames, nor inside the
// wait for its render thread to end (which delivers messages other threads send meanwhile).
void RefuseInsideFrame(const TTavorin* view) {
    if (viewInFrame == view) throw OndavixError("Error: rendering cannot be stopped or rebuilt from a frame.");
    if (view->StoppingRendering()) throw OndavixError("Error: rendering cannot be rebuilt while it is being stopped.");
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

// Present's answers for a device that is gone for good (driver update, GPU reset or removal): its
// renderer and everything made on it must be built anew.
constexpr std::int32_t kDeviceRemoved = static_cast<std::int32_t>(0x887A0005u);
constexpr std::int32_t kDeviceReset = static_cast<std::int32_t>(0x887A0007u);

bool DeviceLost(std::int32_t presentResult) {
    return presentResult == kDeviceRemoved || presentResult == kDeviceReset;
}

// How long a line stands still before a view that rests on a still line stops presenting.
constexpr std::chrono::seconds kStillLineRest{1};

// A view built without libraries draws only what its event or callback supplies.
const BassApi& NoBassLibraries() {
    static const BassApi none;
    return none;
}

} // namespace

bool TTavorin::InOwnFrame() const { return viewInFrame == this; }

// Marks one of the view's frames on this thread. A resize or DPI change that came in meanwhile goes
// back to the window thread's message loop when the view's outermost frame here ends.
class TTavorin::FrameMark {
public:
    explicit FrameMark(TTavorin& view) : view_(view), previous_(viewInFrame) { viewInFrame = &view; }
    ~FrameMark() {
        viewInFrame = previous_;
        if (previous_ != &view_) view_.PostWaitingLayout();
    }
    FrameMark(const FrameMark&) = delete;
    FrameMark& operator=(const FrameMark&) = delete;

private:
    TTavorin& view_;
    const TTavorin* previous_;
};

TTavorin::TTavorin(const TavorinPlatform& platform)
    : platform_(platform), bass_(platform.bass ? *platform.bass : NoBassLibraries()) {
    if (!platform_.createWindows || !platform_.rendererFactory) throw OndavixError("Error: view platform incomplete");
    // The windows come up with the panel defaults: black, lowered bevel, no caption, the inner
    // panel filling the view with its placeholder visible, eleven hidden labels.
    windows_ = platform_.createWindows(*this);
    if (!windows_) throw OndavixError("Error: view windows could not be created");
    captionDpi_ = UsableDpi(windows_->Dpi());
    windows_->SetViewColor(FBackgroundColor.load());
    windows_->SetBevelLowered(true);
    SetGFXZoom(1.0); // captions stay untouched: ShowText is still off
    SetGFXScroll(0.0);
    FShowText = true;
    constructed_ = true;
}

TTavorin::~TTavorin() {
    D3DFree();
    constructed_ = false;
    windows_.reset(); // labels, placeholder, inner panel, then the view window
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void TTavorin::StartRendering() {
    if (InOwnFrame()) return; // a frame is running: it is rendering already
    if (!Renderer_) D3DInit();
    if (!RenderThread_) RenderThread_ = std::make_unique<TTavorinRenderThread>(*this);
}

void TTavorin::StopRendering() {
    RefuseInsideFrame(this);
    if (!RenderThread_) return;
    RenderThread_->Terminate();
    {
        // The frame in progress may be waiting for this thread (a handler sending a message to one
        // of the host's windows): its messages are delivered while the frame ends.
        const ScopedFlag stopping(stoppingRendering_);
        const TTavorinRenderThread& thread = *RenderThread_;
        windows_->WaitDeliveringSentMessages([&thread] { return thread.Finished(); });
    }
    PostWaitingLayout();
    RenderThread_->WaitFor();
    RenderThread_.reset();
}

bool TTavorin::D3DInit() {
    RefuseInsideFrame(this);
    try {
        windows_->SetViewColor(FBackgroundColorText);
        windows_->SetInnerColor(FBackgroundColorText);
        if (DoNotInitialize) return false;
        {
            const auto lock = LockOutsideFrame();
            // The first line is fetched below on this thread, through the host's event or callback:
            // from there the view must not be freed or rebuilt under this initialisation either.
            const FrameMark frame(*this);
            UpdateLayout();
            // A renderer left from an earlier initialisation goes first, its buffers before it:
            // they belong to its device, and a window takes one swap chain at a time.
            hasRenderer_ = false;
            windows_->SetInnerPresenting(false);
            VertexBuffer_Grid.reset();
            VertexBuffer_FFT.reset();
            VertexBuffer_Peak.reset();
            VertexBuffer_History.reset();
            frame_.DeviceReplaced(); // a new device may make what the old one could not
            Renderer_.reset();
            rendererLost_ = false; // a lost renderer is replaced here as well
            const Bounds inner = windows_->InnerBounds();
            Renderer_ = platform_.rendererFactory->Create(windows_->InnerHandle(), inner.width, inner.height,
                                                          FAntialiasing);
            hasRenderer_ = Renderer_ != nullptr;
            if (!Renderer_) throw OndavixError("Failed to initialize Direct3D 11!");
            if (FGradientGrid) {
                InitGradientGridVertexes(*Renderer_, VertexBuffer_Grid);
            } else {
                InitGridVertexes(*Renderer_, VertexBuffer_Grid);
            }
            occluded_ = false;
            presented_.reset(); // a new swap chain shows nothing yet
            // A view that cannot be seen asks its source for nothing: its first frame once seen
            // fetches the line and makes the buffer.
            if (windows_->CanBeSeen()) BuildFFTVertexes(*Renderer_, VertexBuffer_FFT, FChannel.load());
            windows_->SetPlaceholderVisible(false);
            windows_->SetInnerPresenting(true);
        }
        SetCaptions();
        if (FAutomaticRendering) StartRendering();
        return true;
    } catch (...) {
        if (bSuppressErrors) return false;
        throw OndavixError("Error: Creating D3D Device!\r\rTTavorin.InitD3D()");
    }
}

void TTavorin::D3DFree() {
    StopRendering();
    if (Renderer_) {
        windows_->SetInnerPresenting(false);
        hasRenderer_ = false;
        auto renderer = std::move(Renderer_);
        VertexBuffer_Grid.reset();
        VertexBuffer_FFT.reset();
        VertexBuffer_Peak.reset();
        VertexBuffer_History.reset();
        renderer.reset();
    }
    VertexBuffer_Grid.reset();
    VertexBuffer_FFT.reset();
    VertexBuffer_Peak.reset();
    VertexBuffer_History.reset();
    frame_.DeviceReplaced();
    // Nothing is left to rebuild: a released view stays released until its host initialises it.
    rendererLost_ = false;
}

void TTavorin::D3DReInitialize() {
    RefuseInsideFrame(this); // before the thread field, which the host thread may be writing
    const bool wasRendering = RenderThread_ != nullptr;
    D3DFree();
    UpdateLayout();
    D3DInit();
    if (wasRendering) StartRendering();
}

void TTavorin::HandleResize() {
    if (!constructed_) return;
    if (InOwnFrame() || StoppingRendering()) {
        // The window has its new size already and nobody resizes it again: the layout catches up
        // from the message loop once the frame or the stop is over.
        resizeWaiting_ = true;
        layoutWaiting_ = true;
        return;
    }
    const bool wasRendering = RenderThread_ != nullptr;
    D3DFree();
    UpdateLayout();
    if (wasRendering) StartRendering();
}

// The view laid out again: the captions of a window whose DPI changed are measured and placed
// anew, the inner panel with them (its margins follow the font): a view with a renderer is rebuilt for the panel's new size,
// as a resize does; one rendering goes on rendering. A resize that had to wait is laid out here the
// same way: by now the view may have stopped or started rendering, so its renderer is rebuilt for
// the new size rather than released as a resize of a view not rendering would.
void TTavorin::HandleRelayout() {
    if (!constructed_ || (UsableDpi(windows_->Dpi()) == captionDpi_ && !resizeWaiting_)) return;
    if (InOwnFrame() || StoppingRendering()) {
        // The frame or the stop is not over yet: its end posts the layout back to the message loop.
        layoutWaiting_ = true;
        return;
    }
    resizeWaiting_ = false;
    if (Renderer_) {
        D3DReInitialize();
        return;
    }
    UpdateLayout();
    SetCaptions();
}

// Posted rather than applied here: a frame may end on the render thread, and the captions are laid
// out on the window thread, from its message loop, outside any call of the view's.
void TTavorin::PostWaitingLayout() {
    if (layoutWaiting_.exchange(false)) windows_->PostRelayout();
}

void TTavorin::HandleRendererLost() {
    if (!rendererLost_.load()) return; // rebuilt or released meanwhile
    if (InOwnFrame()) {
        // A frame handler is dispatching messages: the rebuild has to wait for the frame to end.
        windows_->PostRendererLost();
        return;
    }
    try {
        D3DReInitialize(); // keeps the view rendering if it was
    } catch (...) {
        // Nobody called for this rebuild, so nobody can take its failure: the view stays without
        // a renderer until its host initialises it again.
    }
}

std::unique_lock<std::recursive_mutex> TTavorin::LockOutsideFrame() {
    std::unique_lock lock(FRenderCriticalSection, std::try_to_lock);
    if (!lock.owns_lock()) windows_->WaitDeliveringSentMessages([&lock] { return lock.try_lock(); });
    return lock;
}

void TTavorin::ReportPresentResult(std::int32_t result) {
    if (!DeviceLost(result)) return;
    if (!rendererLost_.exchange(true)) windows_->PostRendererLost();
}

// A swap chain must not present into a window that is gone: some drivers end the process for it.
// The windows still exist while their destruction is announced, so the render thread can stop and
// the renderer can let go of them cleanly; a later initialisation fails on the missing windows.
void TTavorin::HandleWindowsDestroyed() {
    if (InOwnFrame()) return; // the frame's own thread cannot wait for itself; it ends with the frame
    D3DFree();
}

void TTavorin::HandleVisibilityMayHaveChanged() {
    if (RenderThread_) RenderThread_->LookAgain();
}

void TTavorin::Close() {
    StopRendering();
    try {
        SetChannel(0);
        VertexBuffer_Grid.reset();
        VertexBuffer_FFT.reset();
        matWorld = IdentityMatrix();
    } catch (...) {
        // Closing goes on whatever failed above.
    }
    D3DFree();
}

// ---------------------------------------------------------------------------------------------
// Layout and captions

void TTavorin::UpdateLayout() {
    // One DPI for the whole layout: the fonts, the margins and the places below all use it.
    captionDpi_ = UsableDpi(windows_->Dpi());
    if (FShowText) {
        const Bounds view = windows_->ViewBounds();
        const PanelLayout layout = ComputeCaptionLayout(view.width, view.height, CaptionLayoutUnit(font_.size, captionDpi_));
        windows_->SetInnerBounds({layout.innerLeft, layout.innerTop, layout.innerWidth, layout.innerHeight});
        for (int k = 0; k < kLevelLabelCount; ++k) {
            windows_->AttachLabel(LevelLabel(k), layout.levelLabelLeft, layout.levelLabelTop, font_, captionDpi_);
        }
        for (int k = 0; k < kFreqLabelCount; ++k) {
            windows_->AttachLabel(FreqLabel(k), layout.freqLabelLeft, layout.freqLabelTop, font_, captionDpi_);
        }
        for (int label = 0; label < kLabelCount; ++label) windows_->SetLabelVisible(label, true);
    } else {
        for (int label = 0; label < kLabelCount; ++label) windows_->SetLabelVisible(label, false);
        windows_->SetInnerFill();
    }
    windows_->BringInnerToFront();
}

void TTavorin::SetCaptions() {
    if (!FShowText) return;
    try {
        const int clientWidth = windows_->InnerClientWidth();
        const int clientBottom = windows_->InnerClientHeight();
        const int panelLeft = windows_->InnerBounds().left;
        const int rate = ResolveCaptionRate(ReadCaptionSampleRate(bass_, FCustomSampleRate.load(), FChannel.load()));

        const char separator = windows_->DecimalSeparator();
        const std::string thousands = windows_->ThousandSeparator();
        SetFrequencyCaptions(panelLeft, clientWidth, rate, separator, thousands);

        const double amplitude = FGFXAmplitude.load();
        const ViewOptions options = Options();
        const bool decibel = options.amplitudeScale == AmplitudeScale::Decibels;
        for (int k = 0; k < kLevelLabelCount; ++k) {
            const int label = LevelLabel(k);
            windows_->SetLabelText(label, decibel ? DecibelLevelCaptionText(k, options.minDb, options.maxDb, separator)
                                                  : LevelCaptionText(k, amplitude, separator));
            windows_->SetLabelTop(label, LevelCaptionTop(k, clientBottom, CaptionLayoutUnit(font_.size, captionDpi_),
                                                         !decibel && amplitude == 1.0));
        }
    } catch (...) {
        if (!bSuppressErrors) throw OndavixError("Error: Exception: Rendering text.");
    }
}

// Label by label: a failure leaves the labels before it updated and the rest as they were.
void TTavorin::SetFrequencyCaptions(int panelLeft, int clientWidth, int rate, char separator,
                                    const std::string& thousands) {
    const ViewOptions options = Options();
    if (options.bandsPerOctave != 0) {
        SetBandCaptions(options, rate, panelLeft, clientWidth, separator);
        return;
    }
    if (options.scale == FrequencyScale::Logarithmic) {
        if (const auto axis = MakeLogFrequencyAxis(options.lowFrequency, options.highFrequency, rate, FFT_SIZE)) {
            SetLogFrequencyCaptions(*axis, panelLeft, clientWidth, separator, thousands);
            return;
        }
    }
    if (logCaptions_) {
        for (int k = 0; k < kFreqLabelCount; ++k) windows_->SetLabelVisible(FreqLabel(k), true);
        logCaptions_ = false;
    }
    const double zoom = FGFXZoom.load();
    const double scroll = FGFXScroll.load();
    for (int k = 0; k < kFreqLabelCount; ++k) {
        const int label = FreqLabel(k);
        windows_->SetLabelText(label, FrequencyCaptionText(k, rate, zoom, scroll, separator, thousands));
        const int width = windows_->LabelWidth(label);
        windows_->SetLabelLeft(label, FrequencyCaptionLeft(k, panelLeft, clientWidth, clientWidth, width));
    }
}

// With bands: the nominal centres of the bands the panel shows, centred under them; every k-th
// band (those whose index is a multiple of k, so that 1 kHz is among them) when more bands show than
// there are labels. The labels left over are hidden.
void TTavorin::SetBandCaptions(const ViewOptions& options, int rate, int panelLeft, int clientWidth, char separator) {
    logCaptions_ = true;
    const double zoom = FGFXZoom.load();
    const double scroll = FGFXScroll.load();
    const std::uint32_t size = FFT_SIZE;
    const double nyquist = rate / 2.0;
    const double high = options.highFrequency > 0.0 ? std::min(options.highFrequency, nyquist) : nyquist;
    const std::optional<LogFrequencyAxis> axis =
        options.scale == FrequencyScale::Logarithmic
            ? MakeLogFrequencyAxis(options.lowFrequency, options.highFrequency, rate, size)
            : std::nullopt;
    const double binHz = nyquist / size;
    const double step = SpectrumXStep(size);
    struct Shown {
        OctaveBand band;
        double pixel;
    };
    std::vector<Shown> shown;
    for (const OctaveBand& band : OctaveBandsBetween(options.bandsPerOctave, options.lowFrequency, high)) {
        const double x = axis ? LogAxisX(*axis, band.centreHz) : band.centreHz / binHz * step;
        const double pixel = LinePixelAtModelX(x, zoom, scroll, clientWidth);
        if (pixel >= 0.0 && pixel <= clientWidth) shown.push_back({band, pixel});
    }
    const int every = std::max(1, static_cast<int>((shown.size() + kFreqLabelCount - 1) / kFreqLabelCount));
    int k = 0;
    int freeFrom = std::numeric_limits<int>::min(); // where the last caption placed ends, and a gap
    for (const Shown& s : shown) {
        if (k >= kFreqLabelCount) break;
        if (((s.band.index % every) + every) % every != 0) continue;
        const int label = FreqLabel(k);
        windows_->SetLabelText(label, BandCentreText(NominalBandCentre(s.band, options.bandsPerOctave), separator));
        const int width = windows_->LabelWidth(label);
        const int left = panelLeft + static_cast<int>(std::lround(s.pixel)) - width / 2;
        // Bands crowded together (the low octaves on the linear scale) name only the first of them.
        if (left < freeFrom) continue;
        windows_->SetLabelVisible(label, true);
        windows_->SetLabelLeft(label, left);
        freeFrom = left + width + 4;
        ++k;
    }
    for (; k < kFreqLabelCount; ++k) windows_->SetLabelVisible(FreqLabel(k), false);
}

// Octave captions centred under their frequencies; the labels left over are hidden.
void TTavorin::SetLogFrequencyCaptions(const LogFrequencyAxis& axis, int panelLeft, int clientWidth, char separator,
                                       const std::string& thousands) {
    logCaptions_ = true;
    const double zoom = FGFXZoom.load();
    const double scroll = FGFXScroll.load();
    const double left = LogAxisFrequency(axis, LineModelXAtPixel(0.0, zoom, scroll, clientWidth));
    const double right = LogAxisFrequency(axis, LineModelXAtPixel(clientWidth, zoom, scroll, clientWidth));
    const std::vector<double> frequencies =
        OctaveCaptionFrequencies(std::max(left, axis.lowHz), std::min(right, axis.highHz), kFreqLabelCount);
    for (int k = 0; k < kFreqLabelCount; ++k) {
        const int label = FreqLabel(k);
        const bool used = static_cast<std::size_t>(k) < frequencies.size();
        windows_->SetLabelVisible(label, used);
        if (!used) continue;
        const double hertz = frequencies[static_cast<std::size_t>(k)];
        windows_->SetLabelText(label, FrequencyText(hertz, separator, thousands));
        const double pixel = LinePixelAtModelX(LogAxisX(axis, hertz), zoom, scroll, clientWidth);
        windows_->SetLabelLeft(label, panelLeft + static_cast<int>(std::lround(pixel)) - windows_->LabelWidth(label) / 2);
    }
}

// ---------------------------------------------------------------------------------------------
// Options

ViewOptions TTavorin::Options() const {
    std::lock_guard lock(optionsMutex_);
    return options_;
}

void TTavorin::SetOptions(const ViewOptions& options) {
    if (!OptionsUsable(options)) throw OndavixError("Error: options out of range.");
    ViewOptions before;
    {
        std::lock_guard lock(optionsMutex_);
        before = options_;
        options_ = options;
    }
    try {
        SetCaptions();
    } catch (...) {
        // All or nothing: options the captions cannot show are not kept.
        std::lock_guard lock(optionsMutex_);
        options_ = before;
        throw;
    }
}

PacingOptions TTavorin::Pacing() const {
    const ViewOptions options = Options();
    return {options.frameRateLimit, options.vsync};
}

std::optional<LineValue> TTavorin::ValueAt(int x, int y) const {
    const Bounds inner = windows_->InnerBounds();
    const int width = windows_->InnerClientWidth();
    const int height = windows_->InnerClientHeight();
    const double px = static_cast<double>(x) - inner.left;
    const double py = static_cast<double>(y) - inner.top;
    if (width <= 0 || px < 0.0 || py < 0.0 || px >= width || py >= height) return std::nullopt;

    const double zoom = FGFXZoom.load();
    const double scroll = FGFXScroll.load();
    return frame_.Drawn().ReadBands([&](std::span<const float> drawnValues, std::span<const float>,
                                        std::span<const OctaveBand> bands, std::uint32_t fftSize,
                                        const std::optional<LogFrequencyAxis>& drawnAxis) -> std::optional<LineValue> {
        const int rate = ResolveCaptionRate(ReadCaptionSampleRate(bass_, FCustomSampleRate.load(), FChannel.load()));
        if (!bands.empty()) {
            // The band whose bar stands under the point.
            const double binHz = rate / 2.0 / fftSize;
            const double modelX = LineModelXAtPixel(px + 0.5, zoom, scroll, width);
            const double hertz = drawnAxis ? LogAxisFrequency(*drawnAxis, modelX) : modelX / SpectrumXStep(fftSize) * binHz;
            for (std::size_t b = 0; b < bands.size() && b < drawnValues.size(); ++b) {
                if (hertz >= bands[b].lowHz && hertz < bands[b].highHz) {
                    return LineValue{bands[b].centreHz, MagnitudeLevelDb(drawnValues[b])};
                }
            }
            return std::nullopt;
        }
        const auto size = static_cast<std::uint32_t>(drawnValues.size());
        if (size < 2) return std::nullopt;
        const double binHz = rate / 2.0 / size;
        const auto index = ValueIndexUnderPixel(drawnValues, px, zoom, scroll, width, drawnAxis);
        if (!index) return std::nullopt;
        return LineValue{static_cast<double>(*index) * binHz, MagnitudeLevelDb(drawnValues[*index])};
    });
}

std::vector<SpectrumPoint> TTavorin::Spectrum() const {
    return frame_.Drawn().ReadBands([&](std::span<const float> values, std::span<const float> peaks,
                                        std::span<const OctaveBand> bands, std::uint32_t,
                                        const std::optional<LogFrequencyAxis>& axis) {
        if (!bands.empty()) return BandSpectrumPoints(values, peaks, bands);
        const int rate = ResolveCaptionRate(ReadCaptionSampleRate(bass_, FCustomSampleRate.load(), FChannel.load()));
        return LineSpectrumPoints(values, peaks, rate / 2.0 / static_cast<double>(values.size()), axis);
    });
}

// ---------------------------------------------------------------------------------------------
// Properties

void TTavorin::SetGFXZoom(double value) {
    FGFXZoom = value;
    SetCaptions();
}

void TTavorin::SetGFXScroll(double value) {
    FGFXScroll = value;
    SetCaptions();
}

double TTavorin::GFXAmplitude() const {
    const double stored = FGFXAmplitude.load();
    return FGFXAmplitudeMode == TTavAmplitudeMode::tavamExponential ? std::sqrt(stored) : stored;
}

void TTavorin::SetGFXAmplitude(double value) {
    FGFXAmplitude = FGFXAmplitudeMode == TTavAmplitudeMode::tavamExponential ? value * value : value;
    SetCaptions();
}

void TTavorin::SetCustomSampleRate(std::int32_t value) {
    FCustomSampleRate = value;
    SetCaptions();
}

void TTavorin::SetChannel(std::uint32_t value) {
    FChannel = value;
    if (platform_.bindLibrariesLoadedSince) platform_.bindLibrariesLoadedSince();
    if (bass_.BASSWASAPILoaded && value > 0 && value < 255) {
        const BassDword saved = bass_.BASS_WASAPI_GetDevice();
        try {
            if (bass_.BASS_WASAPI_SetDevice(value - 1)) {
                BassWasapiInfo info{};
                bass_.BASS_WASAPI_GetInfo(&info);
                FBufferChunkSize = WasapiChunkSize(FFT_SIZE, info.chans);
            }
        } catch (...) {
            bass_.BASS_WASAPI_SetDevice(saved);
            throw;
        }
        bass_.BASS_WASAPI_SetDevice(saved);
    } else if (bass_.BASSLoaded) {
        BassChannelInfo info{};
        // An invalid handle fills nothing: the chunk size then counts zero channels.
        bass_.BASS_ChannelGetInfo(value, &info);
        FBufferChunkSize = ondavix::BufferChunkSize(FFT_SIZE, info.chans, SampleBytes(info.flags));
    }
    SetCaptions();
}

void TTavorin::SetBASSFFTFlag(std::uint32_t value) {
    if (value == FBASSFFTFlag) return;
    const auto lock = LockOutsideFrame();
    VertexBuffer_FFT.reset();
    VertexBuffer_Peak.reset();
    VertexBuffer_History.reset();
    const auto size = FftSizeForFlag(value);
    if (!size) throw OndavixError("Error: BASSFFTFlag value must be a valid BASS FFT size flag.");
    FFT_SIZE = *size;
    FBASSFFTFlag = value;
    SetChannel(FChannel.load());
}

WindowColor TTavorin::Panel3DColor() const { return windows_->InnerColor(); }
void TTavorin::SetPanel3DColor(WindowColor color) { windows_->SetInnerColor(color); }
Picture TTavorin::Panel3DPicture() const { return windows_->PlaceholderPicture(); }
void TTavorin::SetPanel3DPicture(const Picture& picture)
{
    if (!picture.WellFormed()) throw OndavixError("Error: The picture's pixels do not match its size.");
    windows_->SetPlaceholderPicture(picture);
}
bool TTavorin::Panel3DPictureVisible() const { return windows_->PlaceholderVisible(); }
void TTavorin::SetPanel3DPictureVisible(bool visible) { windows_->SetPlaceholderVisible(visible); }
WindowColor TTavorin::PanelColor() const { return windows_->ViewColor(); }
void TTavorin::SetPanelColor(WindowColor color) { windows_->SetViewColor(color); }
bool TTavorin::BevelLowered() const { return windows_->BevelLowered(); }
void TTavorin::SetBevelLowered(bool lowered) { windows_->SetBevelLowered(lowered); }

void TTavorin::SetBeforeD3DRender(TTavorinBeforeD3DRender handler) {
    const auto lock = LockOutsideFrame();
    FBeforeD3DRender = std::move(handler);
}

void TTavorin::SetAfterD3DRender(TTavorinAfterD3DRender handler) {
    const auto lock = LockOutsideFrame();
    FAfterD3DRender = std::move(handler);
}

void TTavorin::SetOnNeedFFTData(TTavorinOnNeedFFTData handler) {
    const auto lock = LockOutsideFrame();
    FOnNeedFFTData = std::move(handler);
}

// ---------------------------------------------------------------------------------------------
// Input from the window side

bool TTavorin::ForwardInput(InputEvent& event) {
    // Each handler runs as a copy, so that it may assign its own event while it runs.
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

// ---------------------------------------------------------------------------------------------
// Meshes

void TTavorin::CreateGridBuffer(IRenderer& device, VertexBufferRef& buffer, std::span<const TColorVertex> vertices) {
    buffer.reset();
    buffer = device.CreateStaticVertexBuffer(vertices);
    if (!buffer && !bSuppressErrors) throw OndavixError("Error: CreateBuffer() grid vertexes.");
}

void TTavorin::InitGridVertexes(IRenderer& device, VertexBufferRef& buffer) {
    const auto vertices = PlainGridVertices();
    CreateGridBuffer(device, buffer, vertices);
}

void TTavorin::InitGradientGridVertexes(IRenderer& device, VertexBufferRef& buffer) {
    const auto vertices = GradientGridVertices(FGridColor, FBackgroundColor.load());
    CreateGridBuffer(device, buffer, vertices);
}

FetchResult TTavorin::FetchFFTData(std::uint32_t channel, std::span<float> buffer) {
    FetchRequest request;
    request.channel = channel;
    request.fftFlag = FBASSFFTFlag;
    request.bufferChunkSize = FBufferChunkSize.load();
    request.wasapiOutputDevice = WASAPIOutputDevice_.load();
    request.suppressErrors = bSuppressErrors.load();
    HostFrameEvent event;
    if (FOnNeedFFTData) {
        event = [this, handler = FOnNeedFFTData](float* data, std::int32_t count) { return handler(*this, data, count); };
        request.event = &event;
    }
    request.callback = CallbackOnNeedFFTData_.load();
    request.display = this;
    // A channel without bass.dll draws nothing: look again for a library the host loaded since.
    if (!request.event && !request.callback && channel != 0 && !bass_.BASSLoaded &&
        platform_.bindLibrariesLoadedSince) {
        platform_.bindLibrariesLoadedSince();
    }
    return ondavix::FetchFFTData(bass_, request, buffer);
}

// What a frame reads from this view: the source of the channel the frame was started for, the rest
// as it stands when the frame takes it.
class TTavorin::ViewFrameInputs final : public FrameInputs {
public:
    ViewFrameInputs(TTavorin& view, std::uint32_t channel) : view_(view), channel_(channel) {}

    std::uint32_t FftSize() const override { return view_.FFT_SIZE; }
    FetchResult FetchValues(std::span<float> values) override { return view_.FetchFFTData(channel_, values); }
    FrameSettings Settings() const override {
        return FrameSettings{view_.Options(),           view_.FGFXAmplitude.load(), view_.FSpectrumColor.load(),
                             view_.bSuppressErrors.load(), view_.FGFXZoom.load(),   view_.FGFXScroll.load()};
    }
    int SampleRate() const override {
        return ResolveCaptionRate(ReadCaptionSampleRate(view_.bass_, view_.FCustomSampleRate.load(), view_.FChannel.load()));
    }

private:
    TTavorin& view_;
    std::uint32_t channel_;
};

void TTavorin::BuildFFTVertexes(IRenderer& device, VertexBufferRef& buffer, std::uint32_t channel) {
    ViewFrameInputs inputs(*this, channel);
    frame_.Run(inputs, device, FrameBuffers{buffer, VertexBuffer_Peak, VertexBuffer_History});
}

// The lines behind the newest in one draw: each a step further back and further faded towards the
// background.
void TTavorin::DrawHistory(IRenderer& renderer, VisibleRange range) {
    const LineHistoryRing& ring = frame_.Drawing().history;
    if (!VertexBuffer_History || ring.filled < 2 || range.count == 0) return;
    const double zoom = FGFXZoom.load();
    LineHistoryDraw draw;
    draw.model = SpectrumWorldMatrix(zoom);
    draw.view = SceneViewMatrix(SpectrumCameraX(zoom, FGFXScroll.load()));
    draw.projection = SceneProjectionMatrix();
    draw.fadeColor = ArgbToFloats(FBackgroundColor.load());
    draw.slots = ring.slots;
    draw.newest = ring.newest;
    draw.behind = ring.filled - 1;
    draw.lineVertices = ring.lineVertices;
    draw.first = range.start;
    draw.count = range.count;
    draw.depthStep = 0.4f; // world units between neighbouring lines
    renderer.DrawLineHistory(*VertexBuffer_History, draw);
}

// ---------------------------------------------------------------------------------------------
// One frame

void TTavorin::SetGridMatrices() {
    matWorld = GridWorldMatrix();
    Renderer_->SetMatrices(matWorld, SceneViewMatrix(SpectrumCameraX(1.0, 0.0)), SceneProjectionMatrix());
}

void TTavorin::SetSpectrumMatrices() {
    const double zoom = FGFXZoom.load();
    matWorld = SpectrumWorldMatrix(zoom);
    Renderer_->SetMatrices(matWorld, SceneViewMatrix(SpectrumCameraX(zoom, FGFXScroll.load())), SceneProjectionMatrix());
}

FrameOutcome TTavorin::Render() {
    if (!hasRenderer_.load()) return FrameOutcome::Drawn;
    // Nobody would see the frame: neither the source nor the device is troubled for it.
    if (!windows_->CanBeSeen()) {
        // Whatever was shown may be gone when it is seen again: the next frame presents.
        forgetPresented_ = true;
        return FrameOutcome::Unseen;
    }
    std::lock_guard lock(FRenderCriticalSection);
    IRenderer* renderer = Renderer_.get();
    if (!renderer || !renderer->Device() || !renderer->DeviceContext()) return FrameOutcome::Drawn;
    if (rendererLost_.load()) return FrameOutcome::Drawn; // the window thread is about to rebuild it
    if (forgetPresented_.exchange(false)) presented_.reset();
    if (occluded_) {
        if (renderer->TestPresent() == kPresentOccluded) return FrameOutcome::Occluded;
        occluded_ = false; // uncovered: this frame fetches the newest line
    }
    const FrameMark frame(*this);
    // Handlers are called through copies: one that assigns its own event while it runs would
    // otherwise destroy the callable it is running in.
    if (const auto before = FBeforeD3DRender) before(*this);
    try {
        // The line first: a view resting on a still line draws nothing else either.
        BuildFFTVertexes(*renderer, VertexBuffer_FFT, FChannel.load());
        const ViewOptions options = Options();
        const FrameDrawing& drawing = frame_.Drawing();
        const PresentedPicture picture{FGFXZoom.load(), FGFXScroll.load(), FBackgroundColor.load()};
        if (options.idleWhenSilent && picture == presented_ && drawing.lineChangedAt &&
            std::chrono::steady_clock::now() - *drawing.lineChangedAt >= kStillLineRest) {
            // What is on the screen is what this frame would draw: nothing is presented.
            if (const auto after = FAfterD3DRender) after(*this);
            return FrameOutcome::Drawn;
        }
        {
            // The device may be other views' too: from the clear to the last line it draws this
            // view alone. Presenting needs none of this state, and may wait for the display.
            const RenderPass pass(*renderer);
            renderer->Clear(ArgbToFloats(FBackgroundColor.load()));
            SetGridMatrices();
            renderer->Draw(VertexBuffer_Grid.get(), Topology::LineList, kGridVertexCount, 0);

            const double zoom = FGFXZoom.load(), scroll = FGFXScroll.load();
            VisibleRange range = ComputeVisibleRange(FFT_SIZE, zoom, scroll);
            if (!drawing.bars.empty()) {
                // Bars stand in the line's model x: those reaching into the stretch the line shows,
                // which the frame cut them to.
                const LineStretch shown = ShownLineStretch(FFT_SIZE, zoom, scroll);
                range = BarsVisibleRange(drawing.bars, shown.left, shown.right);
            } else if (drawing.lineAxis) {
                range = LogVisibleRange(*drawing.lineAxis, range);
            }
            DrawHistory(*renderer, range);

            SetSpectrumMatrices();
            // The held peaks first: where they meet the line, the line stays in front.
            if (drawing.peakLineBuilt && VertexBuffer_Peak) {
                renderer->Draw(VertexBuffer_Peak.get(), Topology::LineStrip, range.count, range.start);
            }
            if (VertexBuffer_FFT) renderer->Draw(VertexBuffer_FFT.get(), Topology::LineStrip, range.count, range.start);
        }
        renderer->SetVSync(options.vsync);
        const std::int32_t presented = renderer->Present();
        ReportPresentResult(presented);
        occluded_ = presented == kPresentOccluded;
        presented_ = occluded_ ? std::optional<PresentedPicture>{} : picture;
        if (const auto after = FAfterD3DRender) after(*this);
    } catch (...) {
        if (!bSuppressErrors) throw OndavixError("Error: Exception: Rendering frame.");
    }
    return occluded_ ? FrameOutcome::Occluded : FrameOutcome::Drawn;
}

} // namespace ondavix
