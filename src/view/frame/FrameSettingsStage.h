#pragma once
// The view's settings as the frame draws them, taken once the values are in: the source's event
// or callback may have changed them while it ran.
#include "view/frame/FrameStage.h"

namespace ondavix {

class FrameSettingsStage final : public FrameStage {
public:
    StageResult Run(LineFrame& frame) override {
        frame.options = frame.inputs.Options();
        frame.drawing.builtWith = frame.options;
        frame.amplitude = frame.inputs.Amplitude();
        frame.spectrumColor = frame.inputs.SpectrumColor();
        frame.suppressErrors = frame.inputs.SuppressErrors();
        return StageResult::Continue;
    }
};

} // namespace ondavix
