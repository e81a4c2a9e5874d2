#pragma once
// The render thread of one view: renders a frame, then waits 10 ms, until asked to stop.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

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
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    std::thread thread_;
};

} // namespace ondavix
