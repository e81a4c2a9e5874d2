#pragma once
// One step of a frame with one job. A stage keeps what it needs from frame to frame (a smoothing
// state, a block) itself, and ends the frame when there is nothing to draw anew.
#include "view/frame/LineFrame.h"

namespace ondavix {

enum class StageResult { Continue, EndFrame };

class FrameStage {
public:
    virtual ~FrameStage() = default;
    virtual StageResult Run(LineFrame& frame) = 0;
};

} // namespace ondavix
