#pragma once
// The view's settings as the frame draws them, taken once the values are in: the source's event
// or callback may have changed them while it ran. Among them the stretch of the line that zoom and
// scroll show, which the bars are cut to.
#include "scene/FrameTransforms.h"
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
        frame.mapping = FrequencyMapping(frame.inputs.SampleRate(), frame.fftSize,
                                         frame.options.scale == FrequencyScale::Logarithmic,
                                         frame.options.lowFrequency, frame.options.highFrequency);
        frame.shown = ShownLineStretch(frame.fftSize, frame.inputs.Zoom(), frame.inputs.Scroll());
        frame.drawing.builtShown = frame.shown;
        return StageResult::Continue;
    }
};

} // namespace ondavix
