#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "StageBench.h"
#include "view/frame/LevelGainStage.h"

namespace ondavix::fakes {
namespace {

// The A and C curves of IEC 61672-1 written out here (pole frequencies f1..f4, normalised to 0 dB
// at 1 kHz by A1000 = -2.000 dB and C1000 = -0.062 dB).
double StandardDb(FrequencyWeighting w, double f) {
    constexpr double f1 = 20.598997, f2 = 107.65265, f3 = 737.86223, f4 = 12194.217;
    if (w == FrequencyWeighting::None) return 0.0;
    if (w == FrequencyWeighting::C) return 20 * std::log10(f4 * f4 * f * f / ((f * f + f1 * f1) * (f * f + f4 * f4))) + 0.062;
    return 20 * std::log10(f4 * f4 * f * f * f * f /
                           ((f * f + f1 * f1) * std::sqrt((f * f + f2 * f2) * (f * f + f3 * f3)) * (f * f + f4 * f4))) +
           2.0;
}

// 8 values at 16000 Hz: bin i stands at i * 1000 Hz. Every bin holds 0.5, bin 0 infinity (a broken
// constant part).
struct GainCase {
    const char* name;
    FrequencyWeighting weighting;
    double offsetDb;
};

class LevelGainStageTest : public ::testing::TestWithParam<GainCase> {};

TEST_P(LevelGainStageTest, EachValueTakesTheGainOfItsBinsFrequency) {
    const GainCase& c = GetParam();
    StageBench bench;
    bench.inputs.sampleRate = 16000;
    bench.inputs.options.weighting = c.weighting;
    bench.inputs.options.levelOffsetDb = c.offsetDb;
    bench.values.assign(8, 0.5f);
    bench.values[0] = std::numeric_limits<float>::infinity();
    LevelGainStage stage;
    for (int run = 0; run < 2; ++run) { // the second from the kept gains
        SCOPED_TRACE(run);
        std::vector<float> source = bench.values;
        LineFrame frame = bench.Frame();
        ASSERT_EQ(bench.Run(stage, frame), StageResult::Continue);
        if (c.weighting != FrequencyWeighting::None) {
            EXPECT_EQ(bench.values[0], 0.0f) << "A and C reject the constant part";
        }
        for (std::size_t i = 1; i < 8; ++i) {
            const double db = StandardDb(c.weighting, i * 1000.0) + c.offsetDb;
            EXPECT_NEAR(bench.values[i], 0.5 * std::pow(10.0, db / 20.0), 0.5e-6 * std::pow(10.0, db / 20.0)) << i;
        }
        bench.values = source;
    }
}

INSTANTIATE_TEST_SUITE_P(Weightings, LevelGainStageTest,
                         ::testing::Values(GainCase{"A", FrequencyWeighting::A, 0.0},
                                           GainCase{"C", FrequencyWeighting::C, 0.0},
                                           GainCase{"AWithOffset", FrequencyWeighting::A, 20.0},
                                           GainCase{"OffsetOnly", FrequencyWeighting::None, -6.0},
                                           GainCase{"COffsetDown", FrequencyWeighting::C, -100.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without weighting or offset the values pass untouched (the default frame), also after a frame
// that weighted them.
TEST(LevelGainStageDefaults, TheDefaultsLeaveEveryValue) {
    StageBench bench;
    bench.values = {std::nanf(""), 1, 16, 0.0625f, -1, 0, std::numeric_limits<float>::infinity(), 3};
    const std::vector<float> before = bench.values;
    LevelGainStage stage;
    bench.inputs.options.weighting = FrequencyWeighting::A;
    {
        LineFrame frame = bench.Frame();
        bench.Run(stage, frame);
    }
    bench.values = before;
    bench.inputs.options.weighting = FrequencyWeighting::None;
    LineFrame frame = bench.Frame();
    ASSERT_EQ(bench.Run(stage, frame), StageResult::Continue);
    EXPECT_EQ(std::memcmp(bench.values.data(), before.data(), before.size() * sizeof(float)), 0);
}

} // namespace
} // namespace ondavix::fakes
