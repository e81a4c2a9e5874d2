#pragma once
// The render thread of one view: renders a frame, then pauses as the view's pacing says (10 ms by
// default), until asked to stop. While the
// view cannot be seen it draws nothing and waits, without a timer, until LookAgain.
#include <atomic>
#include <functional>
#include <thread>

#include "view/FrameOutcome.h"
#include "view/FramePacing.h"
#include "view/FramePause.h"

namespace ondavix {

class TTavorinRenderThread {
public:
    // Starts at once: renderFrame draws one frame, pacing says how frames are paced at the moment.
    TTavorinRenderThread(std::function<FrameOutcome()> renderFrame, std::function<PacingOptions()> pacing);
    // Asks the thread to stop and waits for it.
    ~TTavorinRenderThread();
    TTavorinRenderThread(const TTavorinRenderThread&) = delete;
    TTavorinRenderThread& operator=(const TTavorinRenderThread&) = delete;

    void Terminate();
    // Any thread: the view's visibility may have changed; an idle thread looks again at once.
    void LookAgain() { pause_.Nudge(); }
    void WaitFor();
    // True once the loop has ended, by request or because a frame failed.
    bool Finished() const { return finished_.load(); }

private:
    void Execute();

    const std::function<FrameOutcome()> renderFrame_;
    const std::function<PacingOptions()> pacingOptions_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    FramePause pause_;
    FramePacing pacing_; // render thread only
    std::thread thread_;
};

} // namespace ondavix
