// TTavorin's published properties and readouts: each kept by the part it belongs to (the settings,
// the source, the windows, the frame), the captions laid out again when a setting moves them.
#include <cmath>

#include "base/OndavixError.h"
#include "view/OwnFrameMark.h"
#include "view/Tavorin.h"
#include "view/TavorinParts.h"

namespace ondavix {

// Holds are counted on the view, not kept as a flag, so changes may nest: with two open, ending
// the inner one takes the count from 2 to 1 and the captions still wait for the outer one.
TTavorin::SettingsChange::SettingsChange(TTavorin& view) : view_(view) { ++view_.parts_->captionHolds; }

TTavorin::SettingsChange::~SettingsChange() {
    // Commit clears open_, so a change already committed gives up its hold just once.
    if (!open_) return;
    try {
        // A destructor that let this exception out would end the process, since the object may be
        // going away because of another exception.
        Commit();
    } catch (...) {
        // Left through another failure: the captions follow what was set as far as they can.
    }
}

// Call it once per change: each call takes one hold off the count. The caller gets whatever
// SetCaptions raises, which the destructor's quiet path swallows.
void TTavorin::SettingsChange::Commit() {
    Parts& p = *view_.parts_;
    // Cleared before anything can raise: if SetCaptions fails below, the destructor must not take
    // a second hold off the count.
    open_ = false;
    // Still held by another change, or no setter asked for captions: captionsWaiting stays as it
    // is, so an outer change finds the request an inner one left.
    if (--p.captionHolds > 0 || !p.captionsWaiting) return;
    p.captionsWaiting = false;
    view_.SetCaptions();
}

// Setters that move the captions end here. With a change open, the request is only noted, however
// many setters ask, and the last Commit lays out once.
void TTavorin::CaptionsChanged() {
    Parts& p = *parts_;
    if (p.captionHolds > 0) {
        p.captionsWaiting = true;
        return;
    }
    SetCaptions();
}

// ---------------------------------------------------------------------------------------------
// What the frames draw with

double TTavorin::GFXZoom() const { return parts_->settings.Snapshot().zoom; }
// The value is stored before the captions are laid out, so when SetCaptions raises, the new zoom
// is kept. SetOptions, by contrast, puts the old value back.
void TTavorin::SetGFXZoom(double value) {
    parts_->settings.Change([value](ViewSettings& s) { s.zoom = value; });
    CaptionsChanged();
}

double TTavorin::GFXScroll() const { return parts_->settings.Snapshot().scroll; }
void TTavorin::SetGFXScroll(double value) {
    parts_->settings.Change([value](ViewSettings& s) { s.scroll = value; });
    CaptionsChanged();
}

// Undoes the squaring of SetGFXAmplitude. In exponential mode, setting 3 stores 9; this returns 3
// and StoredAmplitude returns 9. In other modes both return the stored number.
double TTavorin::GFXAmplitude() const {
    const ViewSettings s = parts_->settings.Snapshot();
    return s.amplitudeMode == TTavAmplitudeMode::tavamExponential ? std::sqrt(s.amplitude) : s.amplitude;
}
void TTavorin::SetGFXAmplitude(double value) {
    // The mode is read inside the same Change that writes the amplitude, so the two belong
    // together. Squaring drops the sign: -3 in exponential mode is stored as 9 and reads back as
    // 3.
    parts_->settings.Change([value](ViewSettings& s) {
        s.amplitude = s.amplitudeMode == TTavAmplitudeMode::tavamExponential ? value * value : value;
    });
    CaptionsChanged();
}
double TTavorin::StoredAmplitude() const { return parts_->settings.Snapshot().amplitude; }
TTavAmplitudeMode TTavorin::GFXAmplitudeMode() const { return parts_->settings.Snapshot().amplitudeMode; }
// The stored amplitude is not converted. A 9 stored by setting 3 in exponential mode reads as 9
// through GFXAmplitude once another mode is set.
void TTavorin::SetGFXAmplitudeMode(TTavAmplitudeMode mode) {
    parts_->settings.Change([mode](ViewSettings& s) { s.amplitudeMode = mode; });
}

std::int32_t TTavorin::CustomSampleRate() const { return parts_->settings.Snapshot().customSampleRate; }
void TTavorin::SetCustomSampleRate(std::int32_t value) {
    parts_->settings.Change([value](ViewSettings& s) { s.customSampleRate = value; });
    CaptionsChanged();
}

// Writes one field and leaves the rest of the settings alone, without asking for a caption layout.
// Field and Value are deduced separately, so an argument need not have exactly the field's type.
template <typename Field, typename Value>
static void Store(ViewSettingsStore& settings, Field ViewSettings::*field, Value value) {
    settings.Change([&](ViewSettings& s) { s.*field = value; });
}

bool TTavorin::AutomaticRendering() const { return parts_->settings.Snapshot().automaticRendering; }
// D3DInit reads this at its end to decide whether to call StartRendering. Changing it neither
// starts nor stops a render thread.
void TTavorin::SetAutomaticRendering(bool value) { Store(parts_->settings, &ViewSettings::automaticRendering, value); }
bool TTavorin::SuppressErrors() const { return parts_->settings.Snapshot().suppressErrors; }
// Makes D3DInit return false where it would raise. Its refusal to run inside a frame or during a
// stop comes before its try block and is raised regardless.
void TTavorin::SetSuppressErrors(bool value) { Store(parts_->settings, &ViewSettings::suppressErrors, value); }
std::uint32_t TTavorin::SpectrumBackColor() const { return parts_->settings.Snapshot().backgroundColor; }
void TTavorin::SetSpectrumBackColor(std::uint32_t argb) { Store(parts_->settings, &ViewSettings::backgroundColor, argb); }
WindowColor TTavorin::BackgroundColorText() const { return parts_->settings.Snapshot().backgroundColorText; }
// Reaches the windows in D3DInit, which paints both the view and the inner panel with it.
void TTavorin::SetBackgroundColorText(WindowColor color) {
    Store(parts_->settings, &ViewSettings::backgroundColorText, color);
}
std::uint32_t TTavorin::GridColor() const { return parts_->settings.Snapshot().gridColor; }
void TTavorin::SetGridColor(std::uint32_t argb) { Store(parts_->settings, &ViewSettings::gridColor, argb); }
std::uint32_t TTavorin::Antialiasing() const { return parts_->settings.Snapshot().antialiasing; }
// The sample count is handed to the factory when the session opens, so a renderer already open
// keeps its own until D3DInit runs again.
void TTavorin::SetAntialiasing(std::uint32_t value) { Store(parts_->settings, &ViewSettings::antialiasing, value); }
bool TTavorin::ShowText() const { return parts_->settings.Snapshot().showText; }
void TTavorin::SetShowText(bool value) { Store(parts_->settings, &ViewSettings::showText, value); }
bool TTavorin::ShowGridLines() const { return parts_->settings.Snapshot().showGridLines; }
void TTavorin::SetShowGridLines(bool value) { Store(parts_->settings, &ViewSettings::showGridLines, value); }
bool TTavorin::GradientGrid() const { return parts_->settings.Snapshot().gradientGrid; }
void TTavorin::SetGradientGrid(bool value) { Store(parts_->settings, &ViewSettings::gradientGrid, value); }
std::uint8_t TTavorin::SpectrumColor() const { return parts_->settings.Snapshot().spectrumColor; }
void TTavorin::SetSpectrumColor(std::uint8_t value) { Store(parts_->settings, &ViewSettings::spectrumColor, value); }
FontSpec TTavorin::Font() const { return parts_->settings.Snapshot().font; }
// Does not lay out the captions itself; UpdateLayout and SetCaptions each pass on a fresh snapshot
// with the new size.
void TTavorin::SetFontSize(int points) {
    parts_->settings.Change([points](ViewSettings& s) { s.font.size = points; });
}
void TTavorin::SetFontColor(WindowColor color) {
    parts_->settings.Change([color](ViewSettings& s) { s.font.color = color; });
}

ViewOptions TTavorin::Options() const { return parts_->settings.Snapshot().options; }

// Validates, swaps the options in, then tries them on the captions. The old options are copied in
// the same Change that replaces them, so they are there to restore.
void TTavorin::SetOptions(const ViewOptions& options) {
    if (!OptionsUsable(options)) throw OndavixError("Error: options out of range.");
    ViewOptions before;
    parts_->settings.Change([&](ViewSettings& s) {
        before = s.options;
        s.options = options;
    });
    try {
        // Called directly rather than through CaptionsChanged: under an open SettingsChange the
        // layout would be put off, and its failure would come too late for the rollback below.
        SetCaptions();
    } catch (...) {
        // All or nothing: options the captions cannot show are not kept.
        Store(parts_->settings, &ViewSettings::options, before);
        throw;
    }
}

// The render thread is given this as its pacing callback. Both values come from one copy of the
// options, so they belong to the same setting.
PacingOptions TTavorin::Pacing() const {
    const ViewOptions options = Options();
    return {options.frameRateLimit, options.vsync};
}

// ---------------------------------------------------------------------------------------------
// The source

std::uint32_t TTavorin::Channel() const { return parts_->source.Channel(); }
// The captions are written from the source's sample rate and FFT size, so a new source asks for
// them again. Close passes 0 here.
void TTavorin::SetChannel(std::uint32_t value) {
    parts_->source.SetChannel(value);
    CaptionsChanged();
}

std::uint32_t TTavorin::BASSFFTFlag() const { return parts_->source.FftFlag(); }
void TTavorin::SetBASSFFTFlag(std::uint32_t value) {
    Parts& p = *parts_;
    // An unchanged flag returns before the lock, so it neither waits for a frame nor drops the
    // buffers.
    if (value == p.source.FftFlag()) return;
    // Held to the end of the method, so that no frame draws between the release of the old size's
    // buffers and the change of the flag.
    const auto lock = p.frame->LockOutsideFrame();
    p.session.ReleaseLineBuffers();
    if (!p.source.SetFftFlag(value)) throw OndavixError("Error: BASSFFTFlag value must be a valid BASS FFT size flag.");
    CaptionsChanged();
}
std::uint32_t TTavorin::FftSize() const { return parts_->source.FftSize(); }
std::uint32_t TTavorin::BufferChunkSize() const { return parts_->source.ChunkSize(); }
std::int32_t TTavorin::WASAPIOutputDevice() const { return parts_->source.WasapiOutputDevice(); }
void TTavorin::SetWASAPIOutputDevice(std::int32_t device) { parts_->source.SetWasapiOutputDevice(device); }
t_Tavorin_OnNeedFFTData TTavorin::CallbackOnNeedFFTData() const { return parts_->source.Callback(); }
void TTavorin::SetCallbackOnNeedFFTData(t_Tavorin_OnNeedFFTData callback) { parts_->source.SetCallback(callback); }

// ---------------------------------------------------------------------------------------------
// The windows

WindowColor TTavorin::Panel3DColor() const { return parts_->windows->InnerColor(); }
// Goes straight to the window and is not kept in the settings: the next D3DInit paints over it
// with BackgroundColorText.
void TTavorin::SetPanel3DColor(WindowColor color) { parts_->windows->SetInnerColor(color); }
Picture TTavorin::Panel3DPicture() const { return parts_->windows->PlaceholderPicture(); }
void TTavorin::SetPanel3DPicture(const Picture& picture) {
    if (!picture.WellFormed()) throw OndavixError("Error: The picture's pixels do not match its size.");
    parts_->windows->SetPlaceholderPicture(picture);
}
bool TTavorin::Panel3DPictureVisible() const { return parts_->windows->PlaceholderVisible(); }
// A D3DInit that succeeds hides the placeholder again, whatever was set here.
void TTavorin::SetPanel3DPictureVisible(bool visible) { parts_->windows->SetPlaceholderVisible(visible); }
WindowColor TTavorin::PanelColor() const { return parts_->windows->ViewColor(); }
void TTavorin::SetPanelColor(WindowColor color) { parts_->windows->SetViewColor(color); }
bool TTavorin::BevelLowered() const { return parts_->windows->BevelLowered(); }
void TTavorin::SetBevelLowered(bool lowered) { parts_->windows->SetBevelLowered(lowered); }
IViewWindows& TTavorin::Windows() { return *parts_->windows; }

// ---------------------------------------------------------------------------------------------
// The frame

void TTavorin::SetBeforeD3DRender(TTavorinBeforeD3DRender handler) {
    const auto lock = parts_->frame->LockOutsideFrame();
    // An empty handler is passed on as an empty function. Wrapped in the lambda it would count as
    // assigned, and calling it would throw std::bad_function_call.
    if (!handler) return parts_->frame->SetBefore({});
    parts_->frame->SetBefore([this, handler = std::move(handler)] { handler(*this); });
}

void TTavorin::SetAfterD3DRender(TTavorinAfterD3DRender handler) {
    const auto lock = parts_->frame->LockOutsideFrame();
    if (!handler) return parts_->frame->SetAfter({});
    parts_->frame->SetAfter([this, handler = std::move(handler)] { handler(*this); });
}

void TTavorin::SetOnNeedFFTData(TTavorinOnNeedFFTData handler) {
    const auto lock = parts_->frame->LockOutsideFrame();
    if (!handler) return parts_->frame->SetNeedData({});
    // The handler's return value is passed back to the frame unchanged.
    parts_->frame->SetNeedData(
        [this, handler = std::move(handler)](float* data, std::int32_t count) { return handler(*this, data, count); });
}

std::optional<LineValue> TTavorin::ValueAt(int x, int y) const {
    const Parts& p = *parts_;
    const Bounds inner = p.windows->InnerBounds();
    const ViewSettings settings = p.settings.Snapshot();
    ReadoutPlace place;
    // From the view's coordinates to the inner panel's: with the panel's left edge at 40, x = 100
    // becomes 60, and x = 30 becomes -10, left of the panel.
    place.x = static_cast<double>(x) - inner.left;
    place.y = static_cast<double>(y) - inner.top;
    place.width = p.windows->InnerClientWidth();
    place.height = p.windows->InnerClientHeight();
    place.zoom = settings.zoom;
    place.scroll = settings.scroll;
    return ValueUnderPoint(p.frame->Drawn(), place);
}

std::vector<SpectrumPoint> TTavorin::Spectrum() const { return DrawnSpectrum(parts_->frame->Drawn()); }

// Null until D3DInit has opened the session and again after D3DFree. A lost renderer is still
// returned until it is replaced or released, and a rebuild ends the life of the pointer.
IRenderer* TTavorin::Renderer() const { return parts_->session.Renderer(); }
// Stays true while StopRendering waits, because the thread object is let go only after the thread
// has ended.
bool TTavorin::IsRendering() const { return parts_->renderThread != nullptr; }
// Also true on the window thread while D3DInit fetches the first line, since it marks that stretch
// as a frame.
bool TTavorin::InOwnFrame() const { return OwnFrameMark::IsInFrameOf(this); }
bool TTavorin::StoppingRendering() const { return parts_->stoppingRendering; }
const Matrix4& TTavorin::WorldMatrix() const { return parts_->frame->WorldMatrix(); }

} // namespace ondavix
