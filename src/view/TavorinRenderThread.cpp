#include "view/TavorinRenderThread.h"

#include <chrono>
#include <utility>

#include "view/ThreadName.h"

namespace ondavix {
namespace {

constexpr std::chrono::milliseconds kOccludedRetest{250};

} // namespace

TTavorinRenderThread::TTavorinRenderThread(std::function<FrameOutcome()> renderFrame,
                                           std::function<PacingOptions()> pacing)
    : renderFrame_(std::move(renderFrame)), pacingOptions_(std::move(pacing)) {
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
            // Every pause ends early when a stop is requested, so that a stop waits only for the
            // frame in progress.
            const auto started = FramePacing::Clock::now();
            switch (renderFrame_()) {
            case FrameOutcome::Drawn:
                pause_.Wait(pacing_.PauseAfter(pacingOptions_(), started, FramePacing::Clock::now()));
                break;
            case FrameOutcome::Unseen:
                // Only a window message can make the view seen again, and each one that may nudges.
                pause_.WaitForNudge(std::nullopt);
                break;
            case FrameOutcome::Occluded:
                // Being uncovered brings a repaint, which nudges; a swap chain may also be occluded
                // with no message to its windows (a locked session), so it is tested again after
                // a while too, drawing nothing.
                pause_.WaitForNudge(kOccludedRetest);
                break;
            }
        }
    } catch (...) {
        // A failed frame ends the loop quietly: an exception escaping a thread would end the host
        // process. The view draws nothing more until it is re-initialised.
    }
    finished_ = true;
}

} // namespace ondavix
