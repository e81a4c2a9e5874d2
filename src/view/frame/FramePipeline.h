#pragma once
// A view's frame as a sequence of stages, from the values of its source to the buffers it draws:
// FramePipeline.cpp lists them in order. Each stage does one thing to the frame and keeps its own
// state from frame to frame; a stage may end the frame early, which leaves what earlier frames
// built in place. A new treatment of the values (a weighting, a sum over bands) is a stage of its
// own, listed there in its place. Runs on whichever thread draws the view's frame, under its
// render lock.
#include <memory>
#include <vector>

#include "view/frame/DrawnLine.h"
#include "view/frame/FrameDrawing.h"
#include "view/frame/FrameStage.h"

namespace ondavix {

class FramePipeline {
public:
    FramePipeline();

    // One frame of the view's current FFT size.
    void Run(FrameInputs& inputs, IRenderer& device, FrameBuffers buffers);

    // The view's renderer was let go or replaced: what its device refused may be asked of the next.
    void DeviceReplaced() { drawing_.history.refused = false; }

    const FrameDrawing& Drawing() const { return drawing_; }
    const DrawnLine& Drawn() const { return drawn_; }

private:
    FrameDrawing drawing_;
    DrawnLine drawn_;
    std::vector<std::unique_ptr<FrameStage>> stages_;
};

} // namespace ondavix
