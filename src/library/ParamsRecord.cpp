#include "library/ParamsRecord.h"

#include <cstring>
#include <exception>

#include "base/OndavixError.h"
#include "view/Tavorin.h"

namespace ondavix {
namespace {

constexpr std::int32_t BoolField(bool value) { return value ? -1 : 0; }

} // namespace

void FillParams(const TTavorin& view, t_Tavorin_Params& params) {
    std::memset(&params, 0, sizeof params);
    const IRenderer* renderer = view.Renderer();
    if (!renderer) throw OndavixError("Error: view has no renderer");
    params.Device = renderer->Device();
    params.DeviceContext = renderer->DeviceContext();
    params.GFXZoom = view.GFXZoom();
    params.GFXScroll = view.GFXScroll();
    params.GFXAmplitude = view.GFXAmplitude();
    params.ShowText = BoolField(view.ShowText());
    params.FontSize = view.Font().size;
    params.FontColor = view.Font().color;
    params.ShowGridLines = BoolField(view.ShowGridLines());
    params.GradientGrid = BoolField(view.GradientGrid());
    params.SpectrumBackColor = view.SpectrumBackColor();
    params.CustomSampleRate = view.CustomSampleRate();
    params.OnNeedFFTData = view.CallbackOnNeedFFTData();
    params.PanelColor = view.PanelColor();
    params.BackgroundColorText = view.BackgroundColorText();
    params.GridColor = view.GridColor();
    params.SpectrumColor = view.SpectrumColor();
    params.BorderStyle = view.BevelLowered() ? 0 : 1;
    params.BASSFFTFlag = view.BASSFFTFlag();
}

namespace {

// Zoom, scroll and amplitude each refresh all captions, which read all three. A refresh that fails
// only because of a value still to be replaced (a negative amplitude stored by an earlier record)
// must not refuse the record that replaces it, or the view could never be set right again: all three
// are stored, and the refresh after the last one decides.
void ApplyViewWindow(TTavorin& view, const t_Tavorin_Params& params) {
    std::exception_ptr failure;
    const auto apply = [&](auto&& set) {
        try {
            set();
            failure = nullptr;
        } catch (...) {
            failure = std::current_exception();
        }
    };
    apply([&] { view.SetGFXZoom(params.GFXZoom); });
    apply([&] { view.SetGFXScroll(params.GFXScroll); });
    apply([&] { view.SetGFXAmplitude(params.GFXAmplitude); });
    if (failure) std::rethrow_exception(failure);
}

} // namespace

// The captions are laid out once for zoom, scroll and amplitude (a failure there ends the record),
// and once more at the end only when the rate or the FFT size changed.
void ApplyParams(TTavorin& view, const t_Tavorin_Params& params) {
    {
        TTavorin::SettingsChange viewWindow(view);
        ApplyViewWindow(view, params);
        viewWindow.Commit();
    }
    TTavorin::SettingsChange rest(view);
    view.SetShowText(params.ShowText != 0);
    if (params.FontSize > 0) view.SetFontSize(params.FontSize);
    view.SetFontColor(params.FontColor);
    view.SetShowGridLines(params.ShowGridLines != 0);
    view.SetGradientGrid(params.GradientGrid != 0);
    view.SetSpectrumBackColor(params.SpectrumBackColor);
    if (params.CustomSampleRate != view.CustomSampleRate()) view.SetCustomSampleRate(params.CustomSampleRate);
    view.SetCallbackOnNeedFFTData(params.OnNeedFFTData);
    view.SetPanelColor(params.PanelColor);
    view.SetBackgroundColorText(params.BackgroundColorText);
    view.SetGridColor(params.GridColor);
    view.SetSpectrumColor(static_cast<std::uint8_t>(params.SpectrumColor & 0xFF));
    if (params.BorderStyle == 0 && !view.BevelLowered()) view.SetBevelLowered(true);
    if (params.BorderStyle == 1 && view.BevelLowered()) view.SetBevelLowered(false);
    if (params.BASSFFTFlag != 0) view.SetBASSFFTFlag(params.BASSFFTFlag);
    rest.Commit();
}

} // namespace ondavix
