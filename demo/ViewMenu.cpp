#include "ViewMenu.h"

namespace quellmoor {

namespace {

constexpr std::int32_t kBooleanTrue = -1;

// Reads the view's options, lets `change` edit them and writes them back: fields the demo
// does not know about (set by a newer library's defaults) pass through untouched.
template <typename Change>
bool ChangeOptions(t_Tavorin_Display view, Change change)
{
    if (view == nullptr || !ViewOptionsAvailable())
        return false;
    t_Tavorin_Options options{};
    options.Size = sizeof(options);
    if (!OndavixGetOptions(view, &options))
        return false;
    change(options);
    options.Size = sizeof(options);
    return OndavixSetOptions(view, &options) != 0;
}

} // namespace

void SetViewFeature(t_Tavorin_Options& options, ViewFeature feature, bool on)
{
    switch (feature) {
    case ViewFeature::LogarithmicScale:
        // The ends of the logarithmic scale stay as they are: the library's defaults.
        options.FrequencyScale = on ? TAVORIN_SCALE_LOGARITHMIC : TAVORIN_SCALE_LINEAR;
        break;
    case ViewFeature::Smoothing:
        options.AttackMs = on ? kSmoothingAttackMs : 0.0;
        options.ReleaseMs = on ? kSmoothingReleaseMs : 0.0;
        break;
    case ViewFeature::PeakHold:
        options.PeakHold = on ? kBooleanTrue : 0;
        break;
    case ViewFeature::History:
        options.HistoryLines = on ? kHistoryLines : 0;
        break;
    case ViewFeature::DecibelLevels:
        options.AmplitudeScale = on ? TAVORIN_AMPLITUDE_DB : TAVORIN_AMPLITUDE_LINEAR;
        break;
    case ViewFeature::VSync:
        options.VSync = on ? kBooleanTrue : 0;
        break;
    case ViewFeature::IdleWhenSilent:
        options.IdleWhenSilent = on ? kBooleanTrue : 0;
        break;
    }
}

bool ViewOptionsAvailable()
{
    return OndavixLoaded && OndavixGetOptions != nullptr && OndavixSetOptions != nullptr;
}

bool SpectrumAvailable()
{
    return OndavixLoaded && OndavixGetSpectrum != nullptr;
}

ViewMenu::ViewMenu(int firstCommandId) : firstCommandId_(firstCommandId)
{
    bar_ = CreateMenu();
    popup_ = CreatePopupMenu();
    if (bar_ == nullptr || popup_ == nullptr) {
        if (popup_ != nullptr)
            DestroyMenu(popup_);
        if (bar_ != nullptr)
            DestroyMenu(bar_);
        bar_ = popup_ = nullptr;
        return;
    }
    // Command ids in the order of the items: features, weightings, bands, frame rates, saving.
    int id = firstCommandId_;
    for (const wchar_t* text : kViewFeatureItemTexts)
        AppendMenuW(popup_, MF_STRING, static_cast<UINT_PTR>(id++), text);
    AppendMenuW(popup_, MF_SEPARATOR, 0, nullptr);
    for (const wchar_t* text : kWeightingItemTexts)
        AppendMenuW(popup_, MF_STRING, static_cast<UINT_PTR>(id++), text);
    AppendMenuW(popup_, MF_SEPARATOR, 0, nullptr);
    for (const wchar_t* text : kBandsItemTexts)
        AppendMenuW(popup_, MF_STRING, static_cast<UINT_PTR>(id++), text);
    AppendMenuW(popup_, MF_SEPARATOR, 0, nullptr);
    for (const wchar_t* text : kFrameRateItemTexts)
        AppendMenuW(popup_, MF_STRING, static_cast<UINT_PTR>(id++), text);
    AppendMenuW(popup_, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(popup_, MF_STRING, static_cast<UINT_PTR>(id), kSaveSpectrumItemText);
    // From here on the bar owns the popup and destroys it with itself.
    if (!AppendMenuW(bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(popup_), kViewMenuText)) {
        DestroyMenu(popup_);
        popup_ = nullptr;
    }
    Refresh();
}

ViewMenu::~ViewMenu()
{
    // A window destroys the menu bar it was given; IsMenu tells whether that happened.
    if (bar_ != nullptr && IsMenu(bar_))
        DestroyMenu(bar_);
}

std::optional<ViewFeature> ViewMenu::FeatureOfCommand(int commandId) const
{
    const int offset = commandId - firstCommandId_;
    if (popup_ == nullptr || offset < 0 || offset >= static_cast<int>(kViewFeatureCount))
        return std::nullopt;
    return static_cast<ViewFeature>(offset);
}

std::optional<ViewCommand> ViewMenu::CommandOf(int commandId) const
{
    if (popup_ == nullptr || commandId < firstCommandId_)
        return std::nullopt;
    std::size_t offset = static_cast<std::size_t>(commandId - firstCommandId_);
    if (offset < kViewFeatureCount)
        return ViewCommand{ViewCommand::Kind::Feature, offset};
    offset -= kViewFeatureCount;
    if (offset < kWeightingChoices.size())
        return ViewCommand{ViewCommand::Kind::Weighting, offset};
    offset -= kWeightingChoices.size();
    if (offset < kBandsChoices.size())
        return ViewCommand{ViewCommand::Kind::Bands, offset};
    offset -= kBandsChoices.size();
    if (offset < kFrameRateChoices.size())
        return ViewCommand{ViewCommand::Kind::FrameRate, offset};
    offset -= kFrameRateChoices.size();
    if (offset == 0)
        return ViewCommand{ViewCommand::Kind::SaveSpectrum, 0};
    return std::nullopt;
}

void ViewMenu::ChooseWeighting(std::size_t index, t_Tavorin_Display view)
{
    if (!ViewOptionsAvailable() || index >= kWeightingChoices.size())
        return;
    if (view != nullptr &&
        !ChangeOptions(view, [&](t_Tavorin_Options& options) { options.Weighting = kWeightingChoices[index]; }))
        return;
    weighting_ = index;
    Refresh();
}

void ViewMenu::ChooseBands(std::size_t index, t_Tavorin_Display view)
{
    if (!ViewOptionsAvailable() || index >= kBandsChoices.size())
        return;
    if (view != nullptr &&
        !ChangeOptions(view, [&](t_Tavorin_Options& options) { options.BandsPerOctave = kBandsChoices[index]; }))
        return;
    bands_ = index;
    Refresh();
}

void ViewMenu::ChooseFrameRate(std::size_t index, t_Tavorin_Display view)
{
    if (!ViewOptionsAvailable() || index >= kFrameRateChoices.size())
        return;
    if (view != nullptr &&
        !ChangeOptions(view, [&](t_Tavorin_Options& options) { options.FrameRateLimit = kFrameRateChoices[index]; }))
        return;
    frameRate_ = index;
    Refresh();
}

void ViewMenu::Toggle(ViewFeature feature, t_Tavorin_Display view)
{
    if (!ViewOptionsAvailable())
        return;
    const std::size_t index = static_cast<std::size_t>(feature);
    const bool wanted = !on_[index];
    if (view != nullptr &&
        !ChangeOptions(view, [&](t_Tavorin_Options& options) { SetViewFeature(options, feature, wanted); }))
        return;
    on_[index] = wanted;
    Refresh();
}

void ViewMenu::ApplyTo(t_Tavorin_Display view) const
{
    bool anyOn = weighting_ != 0 || bands_ != 0 || frameRate_ != 0;
    for (bool on : on_)
        anyOn = anyOn || on;
    // A view left at its defaults draws exactly what it drew before options existed.
    if (!anyOn)
        return;
    ChangeOptions(view, [this](t_Tavorin_Options& options) {
        for (std::size_t item = 0; item < kViewFeatureCount; ++item)
            SetViewFeature(options, static_cast<ViewFeature>(item), on_[item]);
        options.Weighting = kWeightingChoices[weighting_];
        options.BandsPerOctave = kBandsChoices[bands_];
        options.FrameRateLimit = kFrameRateChoices[frameRate_];
    });
}

void ViewMenu::Refresh() const
{
    if (popup_ == nullptr)
        return;
    const UINT enabled = ViewOptionsAvailable() ? MF_ENABLED : MF_GRAYED;
    UINT id = static_cast<UINT>(firstCommandId_);
    for (std::size_t item = 0; item < kViewFeatureCount; ++item, ++id) {
        EnableMenuItem(popup_, id, MF_BYCOMMAND | enabled);
        CheckMenuItem(popup_, id, MF_BYCOMMAND | (on_[item] ? MF_CHECKED : MF_UNCHECKED));
    }
    // Each choice shows its chosen item with a radio mark.
    const auto refreshChoices = [&](std::size_t count, std::size_t chosen) {
        const UINT first = id;
        for (std::size_t item = 0; item < count; ++item, ++id)
            EnableMenuItem(popup_, id, MF_BYCOMMAND | enabled);
        CheckMenuRadioItem(popup_, first, first + static_cast<UINT>(count) - 1, first + static_cast<UINT>(chosen),
                           MF_BYCOMMAND);
    };
    refreshChoices(kWeightingChoices.size(), weighting_);
    refreshChoices(kBandsChoices.size(), bands_);
    refreshChoices(kFrameRateChoices.size(), frameRate_);
    EnableMenuItem(popup_, id, MF_BYCOMMAND | (SpectrumAvailable() ? MF_ENABLED : MF_GRAYED));
}

} // namespace quellmoor
