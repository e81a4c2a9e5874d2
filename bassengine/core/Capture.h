#pragma once
// Record devices as the engine sees them: a list of names and, per started recording, a stream
// of float frames that arrives in real time. The built-in test-signal devices live here; the
// system's own capture devices come from a platform backend handed to the engine.
#include "TestSignal.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bassengine {

class CaptureStream {
public:
    virtual ~CaptureStream() = default;
    // Waits until frames have arrived (at most about 50 ms) and returns up to maxFrames of
    // them as interleaved float; 0 means none yet.
    virtual std::size_t read(float* out, std::size_t maxFrames) = 0;
};

struct CaptureDeviceDescription {
    std::string name;   // 8-bit text in the system's code page
    std::string driver;
    bool isDefault = false;
    // The format a recording started with 0 Hz / 0 channels takes.
    std::uint32_t freq = 44100;
    std::uint32_t chans = 2;
};

class CaptureBackend {
public:
    virtual ~CaptureBackend() = default;
    virtual std::vector<CaptureDeviceDescription> devices() = 0;
    // Opens device `index` of devices() for float frames at the given format; null with a BASS
    // error code in `error` when it cannot.
    virtual std::unique_ptr<CaptureStream> open(std::size_t index, std::uint32_t freq, std::uint32_t chans, int& error) = 0;
};

// A test signal paced by the steady clock: read() sleeps until the frames it returns are due,
// so that the signal flows at its sample rate like a sound card's input.
class TestSignalCapture final : public CaptureStream {
public:
    TestSignalCapture(TestSignalKind kind, std::uint32_t freq, std::uint32_t chans);
    std::size_t read(float* out, std::size_t maxFrames) override;

private:
    TestSignal signal_;
    std::uint32_t freq_;
    std::uint32_t chans_;
    std::chrono::steady_clock::time_point start_;
};

} // namespace bassengine
