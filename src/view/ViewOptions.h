#pragma once
// What a view draws beyond the newest linear line: a logarithmic frequency axis, smoothing of the
// magnitudes over time, a line of held peaks and the recent lines behind the newest. The defaults
// are the plain view: with them a frame draws exactly what it drew before the options existed.
#include <cstdint>

namespace ondavix {

enum class FrequencyScale : std::uint8_t { Linear, Logarithmic };

constexpr int kMaxHistoryLines = 128;
constexpr int kMaxFrameRateLimit = 1000;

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
    int frameRateLimit = 0;      // frames per second; 0: each frame, then a 10 ms pause
    bool vsync = false;          // Present waits for the display's vertical blank
    bool idleWhenSilent = false; // no Present while the line has stood still for a second

    bool operator==(const ViewOptions&) const = default;
    bool Smoothing() const { return attackMs > 0.0 || releaseMs > 0.0; }
};

// Whether every field holds a value a view can use: frequencies finite with 0 < low < high (or high
// 0), times and the fall rate finite, from 0 to a minute (the rate to 10000 dB/s), history 0 to
// kMaxHistoryLines, the frame rate limit 0 to kMaxFrameRateLimit.
bool OptionsUsable(const ViewOptions& options);

} // namespace ondavix
