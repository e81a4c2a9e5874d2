#include "TestSignal.h"

#include <cmath>
#include <numbers>

namespace bassengine {

namespace {
constexpr double kSweepStart = 50.0;
constexpr double kSweepEnd = 15000.0;
constexpr double kSweepSeconds = 4.0;
} // namespace

TestSignal::TestSignal(TestSignalKind kind, std::uint32_t sampleRate) : kind_(kind), sampleRate_(sampleRate == 0 ? 44100 : sampleRate) {}

void TestSignal::generate(float* out, std::size_t frames, std::uint32_t channels)
{
    const double rate = static_cast<double>(sampleRate_);
    const double twoPi = 2.0 * std::numbers::pi;
    for (std::size_t i = 0; i < frames; ++i, ++frame_) {
        double value = 0.0;
        if (kind_ == TestSignalKind::Tones) {
            // Phases from the frame number modulo one second keep the arguments small and exact.
            const double t = static_cast<double>(frame_ % sampleRate_) / rate;
            value = 0.5 * std::sin(twoPi * 440.0 * t) + 0.25 * std::sin(twoPi * 1000.0 * t) + 0.125 * std::sin(twoPi * 5000.0 * t);
        } else {
            const auto period = static_cast<std::uint64_t>(kSweepSeconds * rate);
            const double t = static_cast<double>(frame_ % period) / rate;
            // Phase of a log sweep: f(t) = f0 * k^(t/T), phase = 2 pi f0 T (k^(t/T) - 1) / ln k.
            const double k = kSweepEnd / kSweepStart;
            const double phase = twoPi * kSweepStart * kSweepSeconds * (std::pow(k, t / kSweepSeconds) - 1.0) / std::log(k);
            value = 0.5 * std::sin(phase);
        }
        for (std::uint32_t c = 0; c < channels; ++c)
            out[i * channels + c] = static_cast<float>(value);
    }
}

} // namespace bassengine
