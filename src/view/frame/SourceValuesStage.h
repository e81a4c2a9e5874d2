#pragma once
// The values from the view's source. Every frame starts from zeros, as a fresh block would: sources
// that write nothing or part of the frame leave a flat line there, never the previous frame's
// values. A source with nothing new ends the frame, and so does a source that changed the FFT size
// (the event or callback setting a new flag): the values are of the old size, and the line's buffer
// is gone. The next frame builds anew. Options changed while the source has nothing new (a paused
// host callback) are drawn at once all the same, from the values last drawn: the picture follows
// the options, not the source. So are bars when zoom or scroll show another stretch of them. They
// start from the source's values as last fetched where the frame changed them before drawing (a
// weighting, a level offset), which the treatment stages keep.
#include <algorithm>
#include <optional>
#include <span>

#include "scene/FrameTransforms.h"
#include "view/frame/DrawnLine.h"
#include "view/frame/FrameStage.h"

namespace ondavix {

class SourceValuesStage final : public FrameStage {
public:
    explicit SourceValuesStage(const DrawnLine& drawn) : drawn_(drawn) {}

    StageResult Process(LineFrame& frame) override {
        std::fill(frame.values.begin(), frame.values.end(), 0.0f);
        if (frame.inputs.FetchValues(frame.values) == FetchResult::Skip) return RedrawForNewOptions(frame);
        if (frame.inputs.FftSize() != frame.fftSize) return StageResult::EndFrame;
        return StageResult::Continue;
    }

private:
    StageResult RedrawForNewOptions(LineFrame& frame) {
        const std::optional<ViewOptions>& builtWith = frame.drawing.builtWith;
        if (!builtWith || frame.inputs.FftSize() != frame.fftSize) return StageResult::EndFrame;
        const FrameSettings settings = frame.inputs.Settings();
        // Bars are cut to the stretch zoom and scroll show: another stretch cuts them anew.
        const bool sameStretch = frame.drawing.bars.empty() ||
                                 ShownLineStretch(frame.fftSize, settings.zoom, settings.scroll) ==
                                     frame.drawing.builtShown;
        if (settings.options == *builtWith && sameStretch) return StageResult::EndFrame;
        const bool copied = drawn_.ReadSource([&frame](std::span<const float> values) {
            if (values.size() != frame.values.size()) return false;
            std::copy(values.begin(), values.end(), frame.values.begin());
            return true;
        });
        return copied ? StageResult::Continue : StageResult::EndFrame;
    }

    const DrawnLine& drawn_;
};

} // namespace ondavix
