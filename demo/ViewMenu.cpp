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
    case ViewFeature::VSync:
        options.VSync = on ? kBooleanTrue : 0;
        break;
    case ViewFeature::IdleWhenSilent:
        options.IdleWhenSilent = on ? kBooleanTrue : 0;
        break;
    case ViewFeature::NoFrameRateLimit:
    case ViewFeature::FrameRate30:
    case ViewFeature::FrameRate60:
    case ViewFeature::FrameRate120:
        // One of the choice is always on: only that one writes the field.
        if (on)
            options.FrameRateLimit = *FrameRateOfFeature(feature);
        break;
    }
}

std::optional<std::int32_t> FrameRateOfFeature(ViewFeature feature)
{
    switch (feature) {
    case ViewFeature::NoFrameRateLimit:
        return 0;
    case ViewFeature::FrameRate30:
        return 30;
    case ViewFeature::FrameRate60:
        return 60;
    case ViewFeature::FrameRate120:
        return 120;
    default:
        return std::nullopt;
    }
}

bool ViewOptionsAvailable()
{
    return OndavixLoaded && OndavixGetOptions != nullptr && OndavixSetOptions != nullptr;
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
    for (std::size_t item = 0; item < kViewFeatureCount; ++item) {
        const UINT id = static_cast<UINT>(firstCommandId_ + static_cast<int>(item));
        AppendMenuW(popup_, MF_STRING, id, kViewFeatureItemTexts[item]);
        if (FrameRateOfFeature(static_cast<ViewFeature>(item))) {
            // A choice: its check mark is a bullet.
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE;
            info.fType = MFT_STRING | MFT_RADIOCHECK;
            SetMenuItemInfoW(popup_, id, FALSE, &info);
        }
    }
    on_[static_cast<std::size_t>(ViewFeature::NoFrameRateLimit)] = true;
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

void ViewMenu::Toggle(ViewFeature feature, t_Tavorin_Display view)
{
    if (!ViewOptionsAvailable())
        return;
    const std::size_t index = static_cast<std::size_t>(feature);
    if (FrameRateOfFeature(feature)) {
        // Picking the rate in force again takes the limit away.
        const ViewFeature picked = on_[index] ? ViewFeature::NoFrameRateLimit : feature;
        if (view != nullptr &&
            !ChangeOptions(view, [&](t_Tavorin_Options& options) { SetViewFeature(options, picked, true); }))
            return;
        for (std::size_t item = 0; item < kViewFeatureCount; ++item)
            if (FrameRateOfFeature(static_cast<ViewFeature>(item)))
                on_[item] = item == static_cast<std::size_t>(picked);
        Refresh();
        return;
    }
    const bool wanted = !on_[index];
    if (view != nullptr &&
        !ChangeOptions(view, [&](t_Tavorin_Options& options) { SetViewFeature(options, feature, wanted); }))
        return;
    on_[index] = wanted;
    Refresh();
}

void ViewMenu::ApplyTo(t_Tavorin_Display view) const
{
    bool anyOn = false;
    for (std::size_t item = 0; item < kViewFeatureCount; ++item)
        anyOn = anyOn || (on_[item] && static_cast<ViewFeature>(item) != ViewFeature::NoFrameRateLimit);
    // A view left at its defaults draws exactly what it drew before options existed.
    if (!anyOn)
        return;
    ChangeOptions(view, [this](t_Tavorin_Options& options) {
        for (std::size_t item = 0; item < kViewFeatureCount; ++item)
            SetViewFeature(options, static_cast<ViewFeature>(item), on_[item]);
    });
}

void ViewMenu::Refresh() const
{
    if (popup_ == nullptr)
        return;
    const UINT enabled = ViewOptionsAvailable() ? MF_ENABLED : MF_GRAYED;
    for (std::size_t item = 0; item < kViewFeatureCount; ++item) {
        const UINT id = static_cast<UINT>(firstCommandId_ + static_cast<int>(item));
        EnableMenuItem(popup_, id, MF_BYCOMMAND | enabled);
        CheckMenuItem(popup_, id, MF_BYCOMMAND | (on_[item] ? MF_CHECKED : MF_UNCHECKED));
    }
}

} // namespace quellmoor
