#include "view/frame/FramePipeline.h"

#include "view/frame/AxisPlacementStage.h"
#include "view/frame/ElapsedTimeStage.h"
#include "view/frame/FrameBlocksStage.h"
#include "view/frame/FrameSettingsStage.h"
#include "view/frame/FrequencyAxisStage.h"
#include "view/frame/HistoryLineStage.h"
#include "view/frame/LineChangeStage.h"
#include "view/frame/KeepSourceValuesStage.h"
#include "view/frame/LevelGainStage.h"
#include "view/frame/LevelHeightStage.h"
#include "view/frame/LineUploadStage.h"
#include "view/frame/LineVerticesStage.h"
#include "view/frame/OctaveBandsStage.h"
#include "view/frame/PeakHoldStage.h"
#include "view/frame/PeakLineStage.h"
#include "view/frame/PublishDrawnLineStage.h"
#include "view/frame/SmoothingStage.h"
#include "view/frame/SourceValuesStage.h"

namespace ondavix {

FramePipeline::FramePipeline() {
    // The values: their blocks, the source, the settings they are drawn with.
    intake_.push_back(std::make_unique<FrameBlocksStage>());
    intake_.push_back(std::make_unique<SourceValuesStage>(drawn_));
    intake_.push_back(std::make_unique<FrameSettingsStage>());
    // Their treatment (weighting and level offset, bands, smoothing, peak hold).
    stages_.push_back(std::make_unique<ElapsedTimeStage>());
    stages_.push_back(std::make_unique<KeepSourceValuesStage>(drawn_));
    stages_.push_back(std::make_unique<LevelGainStage>());
    stages_.push_back(std::make_unique<OctaveBandsStage>());
    stages_.push_back(std::make_unique<SmoothingStage>());
    stages_.push_back(std::make_unique<PeakHoldStage>());
    // Where they go: the axis, and the values as drawn for the window thread.
    stages_.push_back(std::make_unique<FrequencyAxisStage>());
    stages_.push_back(std::make_unique<PublishDrawnLineStage>(drawn_));
    stages_.push_back(std::make_unique<LineChangeStage>());
    // What is drawn: the heights of the levels, the line, the peak line, the history's new line.
    stages_.push_back(std::make_unique<LevelHeightStage>());
    stages_.push_back(std::make_unique<LineVerticesStage>());
    stages_.push_back(std::make_unique<AxisPlacementStage>());
    stages_.push_back(std::make_unique<LineUploadStage>());
    stages_.push_back(std::make_unique<PeakLineStage>());
    stages_.push_back(std::make_unique<HistoryLineStage>());
}

FramePipeline::~FramePipeline() = default;

void FramePipeline::Run(FrameInputs& inputs, IRenderer& device, FrameBuffers buffers) {
    LineFrame frame{inputs, device, buffers, drawing_};
    frame.fftSize = inputs.FftSize();
    for (const auto& stage : intake_) {
        if (stage->Process(frame) == StageResult::EndFrame) return;
    }
    if (!prepared_ || !(*prepared_ == frame.shape)) {
        prepared_.reset(); // a stage that fails to prepare is prepared again by the next frame
        for (const auto& stage : stages_) stage->Prepare(frame.shape);
        prepared_ = frame.shape;
    }
    for (const auto& stage : stages_) {
        if (stage->Process(frame) == StageResult::EndFrame) return;
    }
}

} // namespace ondavix
