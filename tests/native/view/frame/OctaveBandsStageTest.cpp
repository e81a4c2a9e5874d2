#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "StageBench.h"
#include "view/frame/OctaveBandsStage.h"

namespace ondavix::fakes {
namespace {

// 8192 bins at 44100 Hz (2.69 Hz each) of equal magnitude (white): octave bands from 20 Hz to 10 kHz
// are the nine of 31.5 Hz to 8 kHz, 1000 * 10^(0.3 x) Hz for x = -5 .. 3, and each holds G = 10^0.3
// times the power of the one below it: 10 log10(G) = 3.00 dB more per octave.
TEST(OctaveBandsStageTest, WhiteBinsBecomeOctaveBandsRisingThreeDbEach) {
    StageBench bench;
    bench.inputs.fftSize = 8192;
    bench.inputs.sampleRate = 44100;
    bench.inputs.options.bandsPerOctave = 1;
    bench.inputs.options.highFrequency = 10000.0;
    bench.values.assign(8192, 1.0f);
    LineFrame frame = bench.Frame();
    OctaveBandsStage stage;
    ASSERT_EQ(bench.Run(stage, frame), StageResult::Continue);
    ASSERT_EQ(frame.bands.size(), 9u);
    ASSERT_EQ(frame.values.size(), 9u);
    EXPECT_DOUBLE_EQ(frame.bandBinHz, 44100.0 / 2 / 8192);
    for (std::size_t b = 0; b < 9; ++b) {
        EXPECT_NEAR(frame.bands[b].centreHz / (1000.0 * std::pow(10.0, 0.3 * (static_cast<int>(b) - 5))), 1.0, 1e-9);
        if (b > 0) {
            EXPECT_NEAR(20 * std::log10(frame.values[b] / frame.values[b - 1]), 3.0, 0.01) << b;
        }
    }
    // The high end caps the bands: up to 4 kHz, eight of them.
    bench.inputs.options.highFrequency = 4000.0;
    bench.values.assign(8192, 1.0f);
    LineFrame capped = bench.Frame();
    bench.Run(stage, capped);
    EXPECT_EQ(capped.bands.size(), 8u);
}

TEST(OctaveBandsStageTest, WithoutBandsTheValuesStayBins) {
    StageBench bench;
    bench.values = {0, 1, 2, 3, 4, 5, 6, 7};
    LineFrame frame = bench.Frame();
    ASSERT_EQ(bench.Run(OctaveBandsStage(), frame), StageResult::Continue);
    EXPECT_TRUE(frame.bands.empty());
    EXPECT_EQ(frame.values.data(), bench.values.data());
    EXPECT_EQ(bench.values[7], 7.0f);
}

} // namespace
} // namespace ondavix::fakes
