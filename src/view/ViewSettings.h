#pragma once
// What a host sets on a view that its frames and captions draw with: kept in one place and read as
// one snapshot, so that a frame or a caption layout never sees half of a change made meanwhile on
// another thread (zoom set, scroll not yet).
#include <cstdint>
#include <mutex>

#include "view/ViewOptions.h"
#include "view/ViewWindows.h"

namespace ondavix {

enum class TTavAmplitudeMode : std::uint8_t { tavamLinear, tavamExponential };
enum class TTavSpectrumColor : std::uint8_t { tavscYellowRed, tavscBlueRed };

struct ViewSettings {
    double zoom = 1.0;
    double scroll = 0.0;
    double amplitude = 1.0; // as stored: squared in the exponential mode
    TTavAmplitudeMode amplitudeMode = TTavAmplitudeMode::tavamLinear;
    std::int32_t customSampleRate = 0; // 0: the source's own rate
    std::uint32_t backgroundColor = 0; // ARGB, behind the scene
    WindowColor backgroundColorText = 0;
    std::uint32_t gridColor = 0x33333333;
    std::uint32_t antialiasing = 4;
    bool showText = false; // the component turns it on once it is built
    bool showGridLines = true;
    bool gradientGrid = false;
    // The stored scheme byte: 0 yellow-red, 1 blue-red; other values draw no line.
    std::uint8_t spectrumColor = 0;
    bool suppressErrors = false;
    bool automaticRendering = true;
    FontSpec font;
    ViewOptions options;
};

// Any thread. Its mutex is never held while anything else runs.
class ViewSettingsStore {
public:
    ViewSettings Snapshot() const {
        std::lock_guard lock(mutex_);
        return settings_;
    }
    // Calls change(settings) under the lock.
    template <typename Edit>
    void Change(Edit&& change) {
        std::lock_guard lock(mutex_);
        change(settings_);
    }

private:
    mutable std::mutex mutex_;
    ViewSettings settings_;
};

} // namespace ondavix
