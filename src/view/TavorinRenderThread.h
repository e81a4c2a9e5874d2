#pragma once
// The render thread of one view: renders a frame, then waits 10 ms, until asked to stop.
#include <atomic>
#include <thread>

#include "view/FramePause.h"

namespace ondavix {

class TTavorin;

class TTavorinRenderThread {
public:
    // Starts at once.
    explicit TTavorinRenderThread(TTavorin& tavorin);
    // Asks the thread to stop and waits for it.
    ~TTavorinRenderThread();
    TTavorinRenderThread(const TTavorinRenderThread&) = delete;
    TTavorinRenderThread& operator=(const TTavorinRenderThread&) = delete;

    void Terminate();
    void WaitFor();
    // True once the loop has ended, by request or because a frame failed.
    bool Finished() const { return finished_.load(); }

private:
    void Execute();

    TTavorin& FTavorin;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    FramePause pause_;
    std::thread thread_;
};

} // namespace ondavix
