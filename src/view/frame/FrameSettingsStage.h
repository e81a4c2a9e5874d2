#pragma once
// The view's settings as the frame draws them and its sample rate, each taken once the values are
// in: the source's event or callback may have changed them while it ran. From them the frame's
// frequencies and the stretch of the line that zoom and scroll show, which the bars are cut to.
#include "scene/FrameTransforms.h"
#include "view/frame/FrameStage.h"

namespace ondavix {

class FrameSettingsStage final : public FrameStage {
public:
    StageResult Run(LineFrame& frame) override {
        const FrameSettings settings = frame.inputs.Settings();
        frame.options = settings.options;
        frame.drawing.builtWith = frame.options;
        frame.amplitude = settings.amplitude;
        frame.spectrumColor = settings.spectrumColor;
        frame.suppressErrors = settings.suppressErrors;
        frame.mapping = FrequencyMapping(frame.inputs.SampleRate(), frame.fftSize,
                                         frame.options.scale == FrequencyScale::Logarithmic,
                                         frame.options.lowFrequency, frame.options.highFrequency);
        frame.shown = ShownLineStretch(frame.fftSize, settings.zoom, settings.scroll);
        frame.drawing.builtShown = frame.shown;
        return StageResult::Continue;
    }
};

} // namespace ondavix
