#pragma once
// A real output device as the engine sees it. While one is open, the output clock mixes the
// playing channels into blocks of a fixed size and hands them over in order, and the frames the
// device reports as played are the engine's time: a channel's data counts as heard when the
// device has played it, not when the steady clock says it should have been. The system's
// devices come from a platform backend handed to the engine (waveOut on Windows); without one,
// or when none opens, the engine keeps its own clock.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace bassengine {

struct OutputFormat {
    std::uint32_t freq = 44100;
    std::uint32_t chans = 2;
    std::size_t blockFrames = 1102; // frames in every block handed over
    std::size_t blockCount = 4;     // blocks the device holds at most
};

// Used by the output clock thread only (or by a test in its place), never from two threads.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    // How many more blocks the device can take now.
    virtual std::size_t freeBlocks() = 0;
    // Queues one block of blockFrames interleaved float frames behind the ones queued before.
    // Levels beyond full scale are the sink's to clip. False when the device refused it: the
    // engine then closes the sink and goes on by its own clock.
    virtual bool write(const float* frames) = 0;
    // Frames the device has finished playing since it was opened; grows by whole blocks, in the
    // order they were written.
    virtual std::uint64_t playedFrames() = 0;
    // Returns when the device has finished a block (true), or after `limit` at the latest (false).
    virtual bool waitForProgress(std::chrono::milliseconds limit) = 0;
};

class OutputBackend {
public:
    virtual ~OutputBackend() = default;
    // The number of the system's output devices that can be named, besides its default.
    virtual std::size_t deviceCount() = 0;
    // Opens the system's default device (no index) or device `index` (below deviceCount()) for
    // `format`; null with a BASS error code in `error` when it cannot.
    virtual std::unique_ptr<OutputSink> open(std::optional<std::size_t> index, const OutputFormat& format, int& error) = 0;
};

} // namespace bassengine
