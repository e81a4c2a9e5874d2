#include "view/OwnFrameMark.h"

namespace ondavix {
namespace {

// The view whose frame runs on this thread, if any.
thread_local const void* viewInFrame = nullptr;

} // namespace

OwnFrameMark::OwnFrameMark(const void* view, PendingRelayout& relayout, IViewWindows& windows)
    : view_(view), previous_(viewInFrame), relayout_(relayout), windows_(windows) {
    viewInFrame = view;
}

OwnFrameMark::~OwnFrameMark() {
    viewInFrame = previous_;
    if (previous_ != view_) relayout_.PostIfKept(windows_);
}

bool OwnFrameMark::IsInFrameOf(const void* view) { return viewInFrame == view; }

} // namespace ondavix
