#pragma once
// A view's frame as a sequence of stages, from the values of its source to the buffers it draws:
// FramePipeline.cpp lists them in order. Each stage does one thing to the frame and keeps its own
// state from frame to frame; a stage may end the frame early, which leaves what earlier frames
// built in place. The first stages take the frame's blocks, its source's values and then its
// settings; the stages after them are prepared for the frame's shape whenever it changes (and
// before the first frame), then run. A new treatment of the values (a weighting, a sum over
// bands) is a stage of its own, listed there in its place. Runs on whichever thread draws the
// view's frame, under its render lock.
#include <memory>
#include <optional>
#include <vector>

#include "view/RenderBackend.h"
#include "view/frame/DrawnLine.h"
#include "view/frame/FrameBuffers.h"
#include "view/frame/FrameDrawing.h"
#include "view/frame/FrameInputs.h"
#include "view/frame/FrameShape.h"

namespace ondavix {

class FrameStage;

class FramePipeline {
public:
    FramePipeline();
    ~FramePipeline();
    FramePipeline(const FramePipeline&) = delete;
    FramePipeline& operator=(const FramePipeline&) = delete;

    // One frame of the view's current FFT size.
    void Run(FrameInputs& inputs, IRenderer& device, FrameBuffers buffers);

    // The view's renderer was let go or replaced: what its device refused may be asked of the next.
    void DeviceReplaced() { drawing_.history.refused = false; }

    const FrameDrawing& Drawing() const { return drawing_; }
    const DrawnLine& Drawn() const { return drawn_; }

private:
    FrameDrawing drawing_;
    DrawnLine drawn_;
    std::vector<std::unique_ptr<FrameStage>> intake_; // up to the settings: never prepared
    std::vector<std::unique_ptr<FrameStage>> stages_;
    std::optional<FrameShape> prepared_;              // the shape stages_ were last prepared for
};

} // namespace ondavix
