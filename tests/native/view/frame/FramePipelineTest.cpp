#include <gtest/gtest.h>

#include "StageBench.h"
#include "view/frame/FramePipeline.h"

namespace ondavix::fakes {
namespace {

// Whole frames through the pipeline, with peak hold on: a frame that ends early (its source has
// nothing new, or changed the FFT size) asks nothing of the renderer and leaves what the frame
// before built for drawing.
struct PipelineCase {
    const char* name;
    FetchResult secondResult;
    bool secondChangesSize;
    std::vector<std::string> secondOps;
    float drawnValue; // bin 2 as the window thread reads it after the second frame
};

class FramePipelineTest : public ::testing::TestWithParam<PipelineCase> {};

TEST_P(FramePipelineTest, AFrameThatEndsEarlyLeavesThePreviousDrawing) {
    const PipelineCase& c = GetParam();
    StageBench bench;
    bench.inputs.options.peakHold = true;
    bench.inputs.source = {0, 0, 16, 0, 0, 0, 0, 0};
    FramePipeline pipeline;
    pipeline.Run(bench.inputs, bench.device, FrameBuffers{bench.line, bench.peak, bench.history});
    EXPECT_EQ(bench.Ops(), (std::vector<std::string>{"CreateDynamic(#1,7)", "CreateDynamic(#2,7)"}));
    ASSERT_TRUE(pipeline.Drawing().peakLineBuilt);
    bench.log.ForgetCalls();

    bench.inputs.source = {0, 0, 1, 0, 0, 0, 0, 0};
    bench.inputs.result = c.secondResult;
    if (c.secondChangesSize) bench.inputs.duringFetch = [&] { bench.inputs.fftSize = 16; };
    pipeline.Run(bench.inputs, bench.device, FrameBuffers{bench.line, bench.peak, bench.history});

    EXPECT_EQ(bench.Ops(), c.secondOps);
    EXPECT_TRUE(pipeline.Drawing().peakLineBuilt);
    const float drawn = pipeline.Drawn().Read(
        [](std::span<const float> values, const std::optional<LogFrequencyAxis>&) { return values[2]; });
    EXPECT_EQ(drawn, c.drawnValue);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FramePipelineTest,
    ::testing::Values(
        // The plain line goes straight into its buffer, then the peak line (16 held over 1).
        PipelineCase{"Drawn", FetchResult::GoOn, false, {"Write(#1,7)", "Write(#2,7)"}, 1.0f},
        PipelineCase{"NothingNew", FetchResult::Skip, false, {}, 16.0f},
        PipelineCase{"SizeChangedBySource", FetchResult::GoOn, true, {}, 16.0f}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ondavix::fakes
