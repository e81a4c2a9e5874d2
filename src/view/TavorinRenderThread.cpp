#include "view/TavorinRenderThread.h"

#include <chrono>

#include "view/Tavorin.h"

namespace ondavix {

TTavorinRenderThread::TTavorinRenderThread(TTavorin& tavorin) : FTavorin(tavorin) {
    thread_ = std::thread([this] { Execute(); });
}

TTavorinRenderThread::~TTavorinRenderThread() {
    Terminate();
    WaitFor();
}

void TTavorinRenderThread::Terminate() {
    {
        std::lock_guard lock(wakeMutex_);
        terminated_ = true;
    }
    wake_.notify_all();
}

void TTavorinRenderThread::WaitFor() {
    if (thread_.joinable()) thread_.join();
}

void TTavorinRenderThread::Execute() {
    try {
        while (!terminated_) {
            FTavorin.Render();
            // The pause between frames ends early when a stop is requested, so that a stop
            // waits only for the frame in progress.
            std::unique_lock lock(wakeMutex_);
            wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return terminated_.load(); });
        }
    } catch (...) {
        // A failed frame ends the loop quietly: an exception escaping a thread would end the host
        // process. The view draws nothing more until it is re-initialised.
    }
    finished_ = true;
}

} // namespace ondavix
