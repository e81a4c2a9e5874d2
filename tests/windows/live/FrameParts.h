#pragma once
// Where a render thread's frames go, by the wall clock of that thread: inside the Direct3D calls
// other than Present, inside Present, and the rest of the frame (the view's own work). Wall time,
// because under Wine a thread's CPU clock ticks in 10 ms steps; on a machine with nothing else
// running it is that thread's CPU but for the waits inside the calls.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include "view/RenderBackend.h"

namespace ondavix::test {

struct FramePartTimes {
    std::atomic<std::int64_t> frameNs{0};
    std::atomic<std::int64_t> direct3dNs{0};
    std::atomic<std::int64_t> presentNs{0};
    std::atomic<std::uint64_t> frames{0};

    struct Snapshot {
        double frameNs = 0, direct3dNs = 0, presentNs = 0, frames = 0;

        // What was added between an earlier snapshot and this one.
        Snapshot operator-(const Snapshot& earlier) const
        {
            return {frameNs - earlier.frameNs, direct3dNs - earlier.direct3dNs, presentNs - earlier.presentNs,
                    frames - earlier.frames};
        }
    };
    Snapshot Take() const
    {
        return {static_cast<double>(frameNs.load()), static_cast<double>(direct3dNs.load()),
                static_cast<double>(presentNs.load()), static_cast<double>(frames.load())};
    }
};

// Adds the time from its construction to its end to one counter.
class PartTimer {
public:
    explicit PartTimer(std::atomic<std::int64_t>& counter) : counter_(counter), start_(Clock::now()) {}
    ~PartTimer() { counter_ += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_).count(); }
    PartTimer(const PartTimer&) = delete;
    PartTimer& operator=(const PartTimer&) = delete;

private:
    using Clock = std::chrono::steady_clock;
    std::atomic<std::int64_t>& counter_;
    Clock::time_point start_;
};

// Makes renderers of `inner` whose calls add their time to `times` (Present to presentNs, every
// other call to direct3dNs).
class TimedRendererFactory final : public IRendererFactory {
public:
    TimedRendererFactory(IRendererFactory& inner, FramePartTimes& times) : inner_(inner), times_(times) {}
    std::unique_ptr<IRenderer> Create(void* window, int width, int height, std::uint32_t aaLevel) override;

private:
    IRendererFactory& inner_;
    FramePartTimes& times_;
};

} // namespace ondavix::test
