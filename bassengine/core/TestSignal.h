#pragma once
// Deterministic test signals for the built-in record devices: the n-th frame of a signal is
// always the same, whatever the block sizes it is asked in.
#include <cstddef>
#include <cstdint>

namespace bassengine {

enum class TestSignalKind {
    Tones, // 440 Hz, 1 kHz and 5 kHz at 0.5, 0.25 and 0.125 on both channels
    Sweep, // logarithmic sweep 50 Hz to 15 kHz in 4 s at 0.5, repeated
};

class TestSignal {
public:
    TestSignal(TestSignalKind kind, std::uint32_t sampleRate);

    // Writes the next `frames` frames, the same value on every channel.
    void generate(float* out, std::size_t frames, std::uint32_t channels);

    std::uint64_t framesGenerated() const { return frame_; }

private:
    TestSignalKind kind_;
    std::uint32_t sampleRate_;
    std::uint64_t frame_ = 0;
};

} // namespace bassengine
