#pragma once
// Marks one of a view's frames on the thread that runs it. A frame's handlers run on the render
// thread (from its very first frame, before the host thread has even stored the thread object) or,
// when a host calls Render itself, on the host's: either way the frame cannot wait for itself to
// end nor have its renderer released under it, and the view asks IsInFrameOf before it stops,
// rebuilds or is destroyed. A layout that had to wait meanwhile goes back to the window thread's
// message loop when the view's outermost frame on this thread ends.
#include "view/PendingRelayout.h"
#include "view/ViewWindows.h"

namespace ondavix {

class OwnFrameMark {
public:
    OwnFrameMark(const void* view, PendingRelayout& relayout, IViewWindows& windows);
    ~OwnFrameMark();
    OwnFrameMark(const OwnFrameMark&) = delete;
    OwnFrameMark& operator=(const OwnFrameMark&) = delete;

    // True on a thread that runs one of this view's frames.
    static bool IsInFrameOf(const void* view);

private:
    const void* view_;
    const void* previous_;
    PendingRelayout& relayout_;
    IViewWindows& windows_;
};

} // namespace ondavix
