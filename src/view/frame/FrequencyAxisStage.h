#pragma once
// The axis the line is drawn on, as the frame's mapping has it: none for the linear scale, or when
// the logarithmic one cannot be drawn with the view's sample rate and FFT size. It becomes the axis
// of the line the view draws.
#include "view/frame/FrameStage.h"

namespace ondavix {

class FrequencyAxisStage final : public FrameStage {
public:
    StageResult Process(LineFrame& frame) override {
        frame.drawing.lineAxis = frame.shape.mapping.Axis();
        return StageResult::Continue;
    }
};

} // namespace ondavix
