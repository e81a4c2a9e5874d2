#pragma once
// The view's settings as the frame draws them and its sample rate, each taken once the values are
// in: the source's event or callback may have changed them while it ran. From them the frame's
// shape (its frequencies among it) and the stretch of the line that zoom and scroll show, which the
// bars are cut to.
#include "scene/FrameTransforms.h"
#include "view/frame/FrameStage.h"

namespace ondavix {

class FrameSettingsStage final : public FrameStage {
public:
    StageResult Process(LineFrame& frame) override {
        frame.settings = frame.inputs.Settings();
        frame.shape = MakeFrameShape(frame.fftSize, frame.inputs.SampleRate(), frame.settings.options);
        frame.shown = ShownLineStretch(frame.fftSize, frame.settings.zoom, frame.settings.scroll);
        frame.drawing.builtWith = frame.settings.options;
        frame.drawing.builtShown = frame.shown;
        return StageResult::Continue;
    }
};

} // namespace ondavix
