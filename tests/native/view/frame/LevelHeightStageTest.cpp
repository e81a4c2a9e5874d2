#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/OndavixError.h"

#include "StageBench.h"
#include "view/frame/LevelHeightStage.h"
#include "view/frame/LineVerticesStage.h"

namespace ondavix::fakes {
namespace {

float Db(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }

// On the decibel scale the line's height is the level's place between minDb (base line, y = 0) and
// maxDb (top of the grid, y = 1), whatever the stored amplitude; below minDb on the base line.
struct HeightCase {
    const char* name;
    double minDb, maxDb, amplitude;
    std::vector<float> values;    // bins 0..7
    std::vector<float> heights;   // of vertices 0..6 (bins 1..7)
};

class LevelHeightStageTest : public ::testing::TestWithParam<HeightCase> {};

TEST_P(LevelHeightStageTest, LevelsStandBetweenTheBaseLineAndTheTop) {
    const HeightCase& c = GetParam();
    StageBench bench;
    bench.inputs.options.amplitudeScale = AmplitudeScale::Decibels;
    bench.inputs.options.minDb = c.minDb;
    bench.inputs.options.maxDb = c.maxDb;
    bench.inputs.options.peakHold = true;
    bench.inputs.amplitude = c.amplitude;
    bench.values = c.values;
    const std::vector<float> peaks(8, 1.0f); // 0 dB
    LineFrame frame = bench.Frame();
    frame.peaks = peaks;
    LevelHeightStage heights;
    ASSERT_EQ(bench.Run(heights, frame), StageResult::Continue);
    ASSERT_EQ(bench.Run(LineVerticesStage(), frame), StageResult::Continue);
    for (std::size_t v = 0; v < 7; ++v) EXPECT_NEAR(bench.vertices[v].y, c.heights[v], 2e-6) << v;
    // The peaks likewise: 0 dB.
    const float peakHeight = static_cast<float>(0.75 * std::pow(frame.line.peaks[3], 0.25));
    EXPECT_NEAR(peakHeight, (0.0 - c.minDb) / (c.maxDb - c.minDb), 2e-6);
    // The values themselves stay, for the value under the mouse.
    EXPECT_EQ(bench.values, c.values);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelHeightStageTest,
    ::testing::Values(
        HeightCase{"Defaults", -90, 0, 1.0,
                   {0, 1, Db(-45), Db(-90), Db(-120), 0, Db(9), 0},
                   {1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 1.1f, 0.0f}},
        HeightCase{"AmplitudeDoesNotApply", -90, 0, 16.0, {0, 1, Db(-45), 0, 0, 0, 0, 0}, {1.0f, 0.5f, 0, 0, 0, 0, 0}},
        HeightCase{"OwnRange", -60, -20, 1.0, {0, Db(-20), Db(-40), Db(-60), Db(-30), 0, 0, 0},
                   {1.0f, 0.5f, 0.0f, 0.75f, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// A value that is no magnitude fails the line on the decibel scale as it does on the linear one: a
// negative value fails the frame with the line's error, or is left out when errors are suppressed
// (the vertices after it move up: bin 3's vertex takes slot 1); a NaN value is no failure and
// draws as NaN at its place. Neither lies on the base line as silence would.
TEST(LevelHeightStageFailingValues, ValuesThatAreNoMagnitudeFailAsOnTheLinearScale) {
    struct Case {
        const char* name;
        float bad;
        bool suppressErrors;
        std::string error; // empty: none
        bool nanAtSlot1;   // else slot 1 holds bin 3's vertex
    } cases[] = {
        {"negative", -1.0f, false, "Error: Exception: Create FFT vertexes", false},
        {"negative infinity", -INFINITY, false, "Error: Exception: Create FFT vertexes", false},
        {"negative, suppressed", -1.0f, true, "", false},
        {"NaN", NAN, false, "", true},
        {"NaN, suppressed", NAN, true, "", true},
    };
    for (const AmplitudeScale scale : {AmplitudeScale::Linear, AmplitudeScale::Decibels}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (scale == AmplitudeScale::Decibels ? ", dB" : ", linear"));
            StageBench bench;
            bench.inputs.options.amplitudeScale = scale;
            bench.inputs.suppressErrors = c.suppressErrors;
            bench.values = {0, 1, c.bad, 1, 0, 0, 0, 0};
            LineFrame frame = bench.Frame();
            LevelHeightStage heights; // holds the heights the frame's values point to
            std::string error;
            try {
                bench.Run(heights, frame);
                bench.Run(LineVerticesStage(), frame);
            } catch (const OndavixError& e) {
                error = e.what();
            }
            EXPECT_EQ(error, c.error);
            if (!c.error.empty()) continue;
            EXPECT_EQ(std::isnan(bench.vertices[1].y), c.nanAtSlot1);
            // Bin 3 (1.0, 0 dB: at the top on the decibel scale, 0.75 on the linear one).
            const float bin3 = scale == AmplitudeScale::Decibels ? 1.0f : 0.75f;
            EXPECT_FLOAT_EQ(bench.vertices[c.nanAtSlot1 ? 2 : 1].y, bin3);
            EXPECT_FLOAT_EQ(bench.vertices[c.nanAtSlot1 ? 2 : 1].x, 3 * kXStep8);
        }
    }
}

TEST(LevelHeightStageLinear, TheLinearScaleLeavesTheFrameAsItIs) {
    StageBench bench;
    bench.values = {0, 1, 16, 0.0625f, 0, 0, 0, 0};
    bench.inputs.amplitude = 16.0;
    LineFrame frame = bench.Frame();
    bench.Run(LevelHeightStage(), frame);
    EXPECT_EQ(frame.line.values.data(), bench.values.data());
    EXPECT_EQ(frame.line.amplitude, 16.0);
}

} // namespace
} // namespace ondavix::fakes
