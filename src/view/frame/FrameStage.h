#pragma once
// One step of a frame with one job. A stage is prepared for a shape of frame (FrameShape.h) before
// its first frame and again whenever the shape changes: what depends only on the shape (a table of
// gains, the list of bands) is made there, once. Process runs each frame. A stage keeps what it
// needs from frame to frame (a smoothing state, a block) itself, and ends the frame when there is
// nothing to draw anew.
#include "view/frame/LineFrame.h"

namespace ondavix {

enum class StageResult { Continue, EndFrame };

class FrameStage {
public:
    virtual ~FrameStage() = default;
    virtual void Prepare(const FrameShape&) {}
    virtual StageResult Process(LineFrame& frame) = 0;
};

} // namespace ondavix
