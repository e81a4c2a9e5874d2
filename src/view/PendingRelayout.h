#pragma once
// A resize or DPI change that came while the view could not lay itself out (inside one of its
// frames, or while rendering stops): kept, and posted back to the window thread's message loop
// when that is over, where the view lays itself out for its window's size and DPI of the moment.
#include <atomic>

#include "view/ViewWindows.h"

namespace ondavix {

class PendingRelayout {
public:
    // Window thread: a layout has to wait; `resize` when it is a resize's.
    void Keep(bool resize) {
        if (resize) resizeWaiting_ = true;
        layoutWaiting_ = true;
    }
    // Any thread: the wait is over; a kept layout goes to the window thread's message loop.
    void PostIfKept(IViewWindows& windows) {
        if (layoutWaiting_.exchange(false)) windows.PostRelayout();
    }
    // Window thread: whether a resize is among what waits, forgetting it.
    bool TakeResize() {
        const bool resize = resizeWaiting_;
        resizeWaiting_ = false;
        return resize;
    }
    bool ResizeWaiting() const { return resizeWaiting_; }

private:
    std::atomic<bool> layoutWaiting_{false};
    bool resizeWaiting_ = false; // window thread only
};

} // namespace ondavix
