#pragma once
// What a view draws beyond the newest linear line: a logarithmic frequency axis, smoothing of the
// magnitudes over time, a line of held peaks and the recent lines behind the newest. The defaults
// are the plain view: with them a frame draws exactly what it drew before the options existed.
#include <cstdint>

#include "audio/FrequencyWeighting.h"

namespace ondavix {

enum class FrequencyScale : std::uint8_t { Linear, Logarithmic };
// How a value's height follows from it: the magnitude's fourth root (linear, the view's own) or its
// level in dB between minDb and maxDb.
enum class AmplitudeScale : std::uint8_t { Linear, Decibels };
// The weightings are those of sound level meters (audio/FrequencyWeighting.h).
using Weighting = FrequencyWeighting;

constexpr int kMaxHistoryLines = 128;
constexpr int kMaxFrameRateLimit = 1000; // frames per second

struct ViewOptions {
    FrequencyScale scale = FrequencyScale::Linear;
    double lowFrequency = 20.0;     // Hz
    double highFrequency = 0.0;     // Hz; 0: half the sample rate
    double attackMs = 0.0;          // 0 and 0: no smoothing
    double releaseMs = 0.0;
    bool peakHold = false;
    std::uint32_t peakColor = 0xFFFFFFFFu; // ARGB
    double peakHoldMs = 1000.0;
    double peakFallDbPerSecond = 20.0;
    int historyLines = 0;
    AmplitudeScale amplitudeScale = AmplitudeScale::Linear;
    Weighting weighting = Weighting::None;
    double minDb = -90.0;           // level at the base line in decibels
    double maxDb = 0.0;             // level at the top of the grid
    double levelOffsetDb = 0.0;     // added to every level
    int bandsPerOctave = 0;         // 0: the line
    int frameRateLimit = 0;         // frames per second; 0: a frame, then the pause
    bool vsync = false;             // Present waits for the display's vertical blank
    bool idleWhenSilent = false;    // no Present while the line has stood still for a second

    bool operator==(const ViewOptions&) const = default;
    bool Smoothing() const { return attackMs > 0.0 || releaseMs > 0.0; }
    // Whether the values are changed before smoothing: weighted or shifted by a level offset.
    bool LevelGain() const { return weighting != Weighting::None || levelOffsetDb != 0.0; }
};

// Whether every field holds a value a view can use: frequencies finite with 0 < low < high (or high
// 0), times and the fall rate finite, from 0 to a minute (the rate to 10000 dB/s), history 0 to
// kMaxHistoryLines, known scales and weightings, levels finite within 400 dB either way with
// min < max, bands per octave 0, 1, 3, 6, 12 or 24, a frame rate limit 0 to kMaxFrameRateLimit.
bool OptionsUsable(const ViewOptions& options);

} // namespace ondavix
