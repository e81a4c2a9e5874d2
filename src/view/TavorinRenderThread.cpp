#include "view/TavorinRenderThread.h"

#include <chrono>

#include "view/Tavorin.h"
#include "view/ThreadName.h"

namespace ondavix {

TTavorinRenderThread::TTavorinRenderThread(TTavorin& tavorin) : FTavorin(tavorin) {
    thread_ = std::thread([this] { Execute(); });
}

TTavorinRenderThread::~TTavorinRenderThread() {
    Terminate();
    WaitFor();
}

void TTavorinRenderThread::Terminate() {
    terminated_ = true;
    pause_.Wake();
}

void TTavorinRenderThread::WaitFor() {
    if (thread_.joinable()) thread_.join();
}

void TTavorinRenderThread::Execute() {
    NameCurrentThread(L"Ondavix render");
    try {
        while (!terminated_) {
            FTavorin.Render();
            // The pause between frames ends early when a stop is requested, so that a stop
            // waits only for the frame in progress.
            pause_.Wait(std::chrono::milliseconds(10));
        }
    } catch (...) {
        // A failed frame ends the loop quietly: an exception escaping a thread would end the host
        // process. The view draws nothing more until it is re-initialised.
    }
    finished_ = true;
}

} // namespace ondavix
