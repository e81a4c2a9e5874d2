#pragma once
// The main window's "View" menu: one check item for each view feature beyond the parameter
// record (frequency scale, smoothing, peak hold, history, levels in dB, vsync, idle when silent), a
// choice of frequency weighting (none, A, C), of bands (off, 1 to 1/24 octave) and of a frame rate
// limit (none, 30, 60, 120 a second), and "Save spectrum as CSV...". The
// menu remembers what the user switched on and chose, so that every view the window makes later
// (another device, a file) shows the same. With a library that predates the options the items are
// greyed, and so is the saving with one that cannot give its spectrum.
#include "ondavix/OndavixBinding.h"

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace quellmoor {

enum class ViewFeature : std::size_t {
    LogarithmicScale,
    Smoothing,
    PeakHold,
    History,
    DecibelLevels,
    VSync,
    IdleWhenSilent
};
inline constexpr std::size_t kViewFeatureCount = 7;

// The choices of one kind, as the option values they write (Weighting, BandsPerOctave,
// FrameRateLimit); the first is the library's default.
inline constexpr std::array<std::int32_t, 3> kWeightingChoices{TAVORIN_WEIGHTING_NONE, TAVORIN_WEIGHTING_A,
                                                               TAVORIN_WEIGHTING_C};
inline constexpr std::array<std::int32_t, 6> kBandsChoices{0, 1, 3, 6, 12, 24};
inline constexpr std::array<std::int32_t, 4> kFrameRateChoices{0, 30, 60, 120};

// What an item switches on. Off gives the field back its library default.
inline constexpr double kSmoothingAttackMs = 10.0;
inline constexpr double kSmoothingReleaseMs = 300.0;
inline constexpr std::int32_t kHistoryLines = 32;

inline constexpr wchar_t kViewMenuText[] = L"&View";
inline constexpr std::array<const wchar_t*, kViewFeatureCount> kViewFeatureItemTexts{
    L"&Logarithmic frequency scale", L"&Smoothing", L"&Peak hold", L"&History", L"Levels in &dB", L"&VSync",
    L"&Idle when silent"};
inline constexpr std::array<const wchar_t*, kWeightingChoices.size()> kWeightingItemTexts{
    L"&No weighting", L"&A weighting", L"&C weighting"};
inline constexpr std::array<const wchar_t*, kBandsChoices.size()> kBandsItemTexts{
    L"No &bands (line)", L"&Octave bands", L"1/&3 octave bands", L"1/&6 octave bands", L"1/1&2 octave bands",
    L"1/2&4 octave bands"};
inline constexpr std::array<const wchar_t*, kFrameRateChoices.size()> kFrameRateItemTexts{
    L"Frame rate: no &limit", L"Frame rate: &30 per second", L"Frame rate: &60 per second",
    L"Frame rate: 1&20 per second"};
inline constexpr wchar_t kSaveSpectrumItemText[] = L"Sa&ve spectrum as CSV...";

// The menu's items from the top, separators between the groups: the features (positions 0 to 6),
// the weightings (8 to 10), the bands (12 to 17), the frame rates (19 to 22) and the saving (24).
inline constexpr UINT kFirstWeightingPosition = kViewFeatureCount + 1;
inline constexpr UINT kFirstBandsPosition = kFirstWeightingPosition + kWeightingChoices.size() + 1;
inline constexpr UINT kFirstFrameRatePosition = kFirstBandsPosition + kBandsChoices.size() + 1;
inline constexpr UINT kSaveSpectrumPosition = kFirstFrameRatePosition + kFrameRateChoices.size() + 1;

// What a menu command asks for: a feature switched, a weighting, band count or frame rate chosen (its
// index in the choices), or the spectrum saved.
struct ViewCommand {
    enum class Kind { Feature, Weighting, Bands, FrameRate, SaveSpectrum } kind;
    std::size_t index; // the feature or the choice
};

// Writes one feature into an options record and leaves every other field as it was.
void SetViewFeature(t_Tavorin_Options& options, ViewFeature feature, bool on);

// True when the bound library takes options (it exports Tavorin_GetOptions and _SetOptions).
bool ViewOptionsAvailable();
// True when the bound library gives its spectrum (it exports Tavorin_GetSpectrum).
bool SpectrumAvailable();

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
    std::optional<ViewCommand> CommandOf(int commandId) const;
    bool IsOn(ViewFeature feature) const { return on_[static_cast<std::size_t>(feature)]; }
    std::size_t Weighting() const { return weighting_; }
    std::size_t Bands() const { return bands_; }
    std::size_t FrameRate() const { return frameRate_; }

    // Switches a feature. With a view, the switch counts only when the view took it (read,
    // changed, written back); without one, the next view gets it.
    void Toggle(ViewFeature feature, t_Tavorin_Display view);
    // Chooses a weighting, a band count or a frame rate limit (by index in its choices) likewise.
    void ChooseWeighting(std::size_t index, t_Tavorin_Display view);
    void ChooseBands(std::size_t index, t_Tavorin_Display view);
    void ChooseFrameRate(std::size_t index, t_Tavorin_Display view);
    // Gives a new view the features that are switched on.
    void ApplyTo(t_Tavorin_Display view) const;
    // Check marks from the switched features; items greyed while options cannot be set.
    void Refresh() const;

private:
    HMENU bar_ = nullptr;
    HMENU popup_ = nullptr;
    int firstCommandId_;
    std::array<bool, kViewFeatureCount> on_{};
    std::size_t weighting_ = 0;
    std::size_t bands_ = 0;
    std::size_t frameRate_ = 0;
};

} // namespace quellmoor
