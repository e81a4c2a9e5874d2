#pragma once
// The main window's "View" menu: one check item for each view feature beyond the parameter
// record (frequency scale, smoothing, peak hold, history, vsync, idle when silent) and a choice of
// frame rate limits (none, 30, 60, 120 frames a second). The menu remembers what the user
// switched on, so that every view the window makes later (another device, a file) shows the
// same features. With a library that predates the options the items are greyed.
#include "ondavix/OndavixBinding.h"

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace quellmoor {

// The last four are one choice, the frame rate limit: exactly one of them is on at a time.
enum class ViewFeature : std::size_t {
    LogarithmicScale,
    Smoothing,
    PeakHold,
    History,
    VSync,
    IdleWhenSilent,
    NoFrameRateLimit,
    FrameRate30,
    FrameRate60,
    FrameRate120
};
inline constexpr std::size_t kViewFeatureCount = 10;

// What an item switches on. Off gives the field back its library default.
inline constexpr double kSmoothingAttackMs = 10.0;
inline constexpr double kSmoothingReleaseMs = 300.0;
inline constexpr std::int32_t kHistoryLines = 32;

inline constexpr wchar_t kViewMenuText[] = L"&View";
inline constexpr std::array<const wchar_t*, kViewFeatureCount> kViewFeatureItemTexts{
    L"&Logarithmic frequency scale", L"&Smoothing",          L"&Peak hold",
    L"&History",                     L"&VSync",              L"&Idle when silent",
    L"Frame rate: no &limit",        L"Frame rate: &30 per second", L"Frame rate: &60 per second",
    L"Frame rate: 1&20 per second"};

// The frame rate an item of the frame rate choice sets (0 for no limit); none for other items.
std::optional<std::int32_t> FrameRateOfFeature(ViewFeature feature);

// Writes one feature into an options record and leaves every other field as it was.
void SetViewFeature(t_Tavorin_Options& options, ViewFeature feature, bool on);

// True when the bound library takes options (it exports Tavorin_GetOptions and _SetOptions).
bool ViewOptionsAvailable();

class ViewMenu {
public:
    // The items send WM_COMMAND with firstCommandId and the ids after it, in ViewFeature order.
    explicit ViewMenu(int firstCommandId);
    // Destroys the menu bar unless a window took it: a window destroys its own menu.
    ~ViewMenu();
    ViewMenu(const ViewMenu&) = delete;
    ViewMenu& operator=(const ViewMenu&) = delete;

    // The menu bar to give the window at creation; NULL when it could not be made.
    HMENU Bar() const { return bar_; }

    std::optional<ViewFeature> FeatureOfCommand(int commandId) const;
    bool IsOn(ViewFeature feature) const { return on_[static_cast<std::size_t>(feature)]; }

    // Switches a feature; a frame rate item picks its rate (picked again: no limit). With a view,
    // the switch counts only when the view took it (read, changed, written back); without one, the
    // next view gets it.
    void Toggle(ViewFeature feature, t_Tavorin_Display view);
    // Gives a new view the features that are switched on.
    void ApplyTo(t_Tavorin_Display view) const;
    // Check marks from the switched features; items greyed while options cannot be set.
    void Refresh() const;

private:
    HMENU bar_ = nullptr;
    HMENU popup_ = nullptr;
    int firstCommandId_;
    std::array<bool, kViewFeatureCount> on_{};
};

} // namespace quellmoor
