#pragma once
// The axis the line is drawn on: none for the linear scale, or when the logarithmic one cannot be
// drawn with the view's sample rate and FFT size. It becomes the axis of the line the view draws.
#include "view/frame/FrameStage.h"

namespace ondavix {

class FrequencyAxisStage final : public FrameStage {
public:
    StageResult Run(LineFrame& frame) override {
        frame.axis = frame.mapping.Axis();
        frame.drawing.lineAxis = frame.axis;
        return StageResult::Continue;
    }
};

} // namespace ondavix
