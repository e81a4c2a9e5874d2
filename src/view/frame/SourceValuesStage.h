#pragma once
// The values from the view's source. Every frame starts from zeros, as a fresh block would: sources
// that write nothing or part of the frame leave a flat line there, never the previous frame's
// values. A source with nothing new ends the frame, and so does a source that changed the FFT size
// (the event or callback setting a new flag): the values are of the old size, and the line's buffer
// is gone. The next frame builds anew.
#include <algorithm>

#include "view/frame/FrameStage.h"

namespace ondavix {

class SourceValuesStage final : public FrameStage {
public:
    StageResult Run(LineFrame& frame) override {
        std::fill(frame.values.begin(), frame.values.end(), 0.0f);
        if (frame.inputs.FetchValues(frame.values) == FetchResult::Skip) return StageResult::EndFrame;
        if (frame.inputs.FftSize() != frame.fftSize) return StageResult::EndFrame;
        return StageResult::Continue;
    }
};

} // namespace ondavix
