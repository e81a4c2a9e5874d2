#pragma once
// The captions around a view's 3D area: eleven labels placed for the view's size, font and DPI
// (Place), and their texts and places along the axes for the settings of the moment (Write): the
// levels up the side, the frequencies (or the bands' centres, or octaves on a logarithmic axis)
// along the bottom. Window thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "scene/FrequencyMapping.h"
#include "view/ViewSettings.h"
#include "view/ViewWindows.h"

namespace ondavix {

class ViewCaptions {
public:
    explicit ViewCaptions(IViewWindows& windows);

    // The DPI the captions were last placed at.
    int Dpi() const { return dpi_; }
    // The inner panel and the labels for the view's size and the window's DPI of the moment; the
    // labels hidden and the panel filling the view without captions.
    void Place(const ViewSettings& settings);
    // The labels' texts and places along the axes for a source of readRate() Hz (0: unknown) at
    // `fftSize` values. Raises "Error: Exception: Rendering text." on a failure unless errors are
    // suppressed; a failure leaves the labels before it written and the rest as they were.
    void Write(const ViewSettings& settings, const std::function<int()>& readRate, std::uint32_t fftSize);

private:
    void WriteFrequencies(const ViewSettings& settings, int rate, std::uint32_t fftSize);
    void WriteBands(const ViewSettings& settings, const FrequencyMapping& mapping);
    void WriteOctaves(const ViewSettings& settings, const FrequencyMapping& mapping);
    void WriteLevels(const ViewSettings& settings);

    IViewWindows& windows_;
    int dpi_ = 96;
    bool logCaptions_ = false; // the frequency captions follow a logarithmic axis or bands
    // The inner panel's client area and place, and the locale's separators, for one Write.
    int panelLeft_ = 0;
    int clientWidth_ = 0;
    char separator_ = '.';
    std::string thousands_;
};

} // namespace ondavix
