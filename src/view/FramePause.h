#pragma once
// The pause a render thread takes between two frames: a wait of a given length that another
// thread can end early, for good. On Windows it is an event wait: the standard library's timed
// waits there round the time up to the next millisecond and add one, which made every 10 ms pause
// 11.3 ms long (measured under Wine) and cost a view a tenth of its frame rate. The length is kept
// by a high-resolution waitable timer where the system has one (Windows 10 1803 and later):
// otherwise Windows ends a timed wait only at a tick of its timer, 15.6 ms by default.
#include <chrono>
#include <memory>
#include <optional>

namespace ondavix {

class FramePause {
public:
    FramePause();
    ~FramePause();
    FramePause(const FramePause&) = delete;
    FramePause& operator=(const FramePause&) = delete;

    // Waits up to `length`; true when Wake was called, before or during the wait.
    bool Wait(std::chrono::microseconds length);
    // Ends the wait in progress and every later one at once.
    void Wake();
    // Waits for the next Nudge (one made since the last such wait returned counts), for Wake, or
    // for `limit` when one is given; true when Wake was called. A render thread with nothing to
    // draw waits here, taking no time, until a window message says it may have something again.
    bool WaitForNudge(std::optional<std::chrono::milliseconds> limit);
    // Ends the WaitForNudge in progress, or the next one.
    void Nudge();
    // Whether waits keep their length more finely than the system's timer tick.
    bool HighResolution() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace ondavix
