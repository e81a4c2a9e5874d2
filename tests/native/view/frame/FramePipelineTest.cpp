#include <gtest/gtest.h>

#include <cmath>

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

namespace ondavix::fakes {
namespace {

// The new options at their defaults change nothing: the renderer is asked what it was asked before
// they existed, the line is y = 0.75 * value^(1/4) straight into its buffer, and no source values
// are kept aside.
TEST(FramePipelineDefaults, TheLevelOptionsAtTheirDefaultsDrawTheSameFrame) {
    StageBench bench;
    bench.inputs.source = {0, 1, 16, 0.0625f, 0, 0, 0, 0};
    FramePipeline pipeline;
    for (int frame = 0; frame < 2; ++frame) {
        pipeline.Run(bench.inputs, bench.device, FrameBuffers{bench.line, bench.peak, bench.history});
        EXPECT_EQ(bench.Ops(), frame == 0 ? std::vector<std::string>{"CreateDynamic(#1,7)"}
                                          : std::vector<std::string>{"Write(#1,7)"});
        bench.log.ForgetCalls();
    }
    const std::vector<TColorVertex> line = bench.log.Read().lastLine;
    const float ys[] = {0.75f, 1.5f, 0.375f, 0, 0, 0, 0};
    for (std::size_t v = 0; v < 7; ++v) EXPECT_FLOAT_EQ(line[v].y, ys[v]) << v;
    pipeline.Drawn().ReadSource([](std::span<const float> values) { EXPECT_EQ(values[2], 16.0f); });
}

// A weighting switched while the source pauses is drawn from the source's values, not from values
// weighted once already: A then C while paused reads as C alone. At 16000 Hz and 8 values, bin 4
// stands at 4 kHz: A +0.96 dB, C -0.83 dB (the standard's curves).
TEST(FramePipelineDefaults, AWeightingSwitchedWhileTheSourcePausesIsNotAppliedTwice) {
    StageBench bench;
    bench.inputs.sampleRate = 16000;
    bench.inputs.source = {0, 0, 0, 0, 1, 0, 0, 0};
    bench.inputs.options.weighting = FrequencyWeighting::A;
    FramePipeline pipeline;
    const auto run = [&] { pipeline.Run(bench.inputs, bench.device, FrameBuffers{bench.line, bench.peak, bench.history}); };
    const auto bin4Db = [&] {
        return pipeline.Drawn().Read([](std::span<const float> v, const auto&) { return 20 * std::log10(v[4]); });
    };
    run();
    EXPECT_NEAR(bin4Db(), 0.97, 0.01);
    bench.inputs.result = FetchResult::Skip;
    bench.inputs.options.weighting = FrequencyWeighting::C;
    run();
    EXPECT_NEAR(bin4Db(), -0.82, 0.01);
    bench.inputs.options.weighting = FrequencyWeighting::None;
    run();
    EXPECT_NEAR(bin4Db(), 0.0, 1e-6);
}

} // namespace
} // namespace ondavix::fakes

namespace ondavix::fakes {
namespace {

// Octave bands of white bins through the whole pipeline with peak hold: bars and caps go to the
// line's and the peak's buffers (four vertices a band, 2047 vertices a buffer at 2048 values), the
// window thread reads one value per band, and the frame writes down where each bar stands.
TEST(FramePipelineBands, BandsAreDrawnAsBarsWithCapsAndPublishedOnePerBand) {
    StageBench bench;
    bench.inputs.fftSize = 2048;
    bench.inputs.sampleRate = 44100;
    bench.inputs.source.assign(2048, 1.0f);
    bench.inputs.options.bandsPerOctave = 1;
    bench.inputs.options.peakHold = true;
    FramePipeline pipeline;
    pipeline.Run(bench.inputs, bench.device, FrameBuffers{bench.line, bench.peak, bench.history});
    EXPECT_EQ(bench.Ops(), (std::vector<std::string>{"CreateDynamic(#1,2047)", "CreateDynamic(#2,2047)"}));
    ASSERT_EQ(pipeline.Drawing().bars.size(), 10u);
    // Bar b stands from its lower to its upper edge on the linear line: x = f / binHz * xstep.
    const double xStep = 2048.0 / 2048.0 * 0.9175, binHz = 44100.0 / 2 / 2048;
    const double lowEdge1k = 1000.0 * std::pow(10.0, -0.15);
    EXPECT_NEAR(pipeline.Drawing().bars[5].left, lowEdge1k / binHz * xStep, 1e-3);
    pipeline.Drawn().ReadBands([](std::span<const float> values, std::span<const float> peaks,
                                  std::span<const OctaveBand> bands, std::uint32_t fftSize, const auto&) {
        EXPECT_EQ(values.size(), 10u);
        EXPECT_EQ(peaks.size(), 10u);
        EXPECT_EQ(bands.size(), 10u);
        EXPECT_EQ(fftSize, 2048u);
    });
    // The caps were written last: each bar's cap at its height, the first cap's left end at the
    // first bar's left edge.
    const std::vector<TColorVertex> caps = bench.log.Read().lastLine;
    EXPECT_FLOAT_EQ(caps[0].x, pipeline.Drawing().bars[0].left);
    EXPECT_GT(caps[4 * 9].y, caps[0].y) << "the 16 kHz band holds more power than the 31.5 Hz one";
    // Back to the line: no bars are left written down.
    bench.inputs.options.bandsPerOctave = 0;
    pipeline.Run(bench.inputs, bench.device, FrameBuffers{bench.line, bench.peak, bench.history});
    EXPECT_TRUE(pipeline.Drawing().bars.empty());
}

} // namespace
} // namespace ondavix::fakes

namespace ondavix::fakes {
namespace {

// A frame takes the view's settings and its sample rate once each, after the fetch (so that a
// host's handler that changes them during the fetch is drawn at once), however many stages read
// them: weighting, bands and the logarithmic axis all stand on the one rate. A frame whose source
// has nothing new looks at the settings once to see whether the options changed, and takes no rate.
TEST(FramePipelineSettings, TheSettingsAndTheRateAreTakenOncePerFrame) {
    StageBench bench;
    bench.inputs.sampleRate = 16000;
    bench.inputs.source = {0, 0, 0, 0, 1, 0, 0, 0};
    bench.inputs.options.weighting = FrequencyWeighting::A;
    bench.inputs.options.scale = FrequencyScale::Logarithmic;
    bench.inputs.options.lowFrequency = 100.0;
    bench.inputs.options.bandsPerOctave = 1;
    FramePipeline pipeline;
    const auto run = [&] { pipeline.Run(bench.inputs, bench.device, FrameBuffers{bench.line, bench.peak, bench.history}); };
    run();
    EXPECT_EQ(bench.inputs.settingsTaken, 1);
    EXPECT_EQ(bench.inputs.sampleRateTaken, 1);
    // Octave bands of 125 Hz to 8 kHz on the axis from 100 Hz to 8 kHz.
    EXPECT_EQ(pipeline.Drawing().bars.size(), 7u);

    bench.inputs.duringFetch = [&] { bench.inputs.options.bandsPerOctave = 0; };
    run();
    EXPECT_EQ(bench.inputs.settingsTaken, 2);
    EXPECT_EQ(bench.inputs.sampleRateTaken, 2);
    EXPECT_TRUE(pipeline.Drawing().bars.empty()) << "the options as the handler left them";

    bench.inputs.duringFetch = nullptr;
    bench.inputs.result = FetchResult::Skip;
    run();
    EXPECT_EQ(bench.inputs.settingsTaken, 3);
    EXPECT_EQ(bench.inputs.sampleRateTaken, 2);
}

} // namespace
} // namespace ondavix::fakes
