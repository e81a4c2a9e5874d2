#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "view/FramePoints.h"

namespace ondavix {
namespace {

// 8 values of 1000 Hz bins: the line draws bins 1 to 6, each covering 500 Hz either side of its
// frequency; levels are 20 log10 of the values, -200 dB for silence.
TEST(SpectrumPointsTest, OnePointPerDrawnBinWithItsEdgesAndLevels) {
    const std::vector<float> values{9, 1, 0.1f, 0.5f, 0, 10, 2, 7};
    const std::vector<float> peaks{9, 1, 1, 1, 1, 10, 2, 7};
    const double levels[] = {0, -20, -6.0206, -200, 20, 6.0206};
    for (bool withPeaks : {false, true}) {
        const auto points = LineSpectrumPoints(values, withPeaks ? std::span<const float>(peaks) : std::span<const float>{},
                                               1000.0, std::nullopt);
        ASSERT_EQ(points.size(), 6u);
        for (std::size_t p = 0; p < points.size(); ++p) {
            const double bin = static_cast<double>(p + 1);
            EXPECT_DOUBLE_EQ(points[p].frequencyHz, bin * 1000.0);
            EXPECT_DOUBLE_EQ(points[p].lowHz, bin * 1000.0 - 500.0);
            EXPECT_DOUBLE_EQ(points[p].highHz, bin * 1000.0 + 500.0);
            EXPECT_NEAR(points[p].levelDb, levels[p], 1e-4) << p;
            const double peak = withPeaks ? 20.0 * std::log10(peaks[p + 1]) : levels[p];
            EXPECT_NEAR(points[p].peakDb, peak, 1e-4) << p;
        }
    }
}

// On a logarithmic axis the line holds only the bins between its ends.
TEST(SpectrumPointsTest, ALogarithmicAxisKeepsTheBinsBetweenItsEnds) {
    const std::vector<float> values(8, 1.0f);
    const auto points = LineSpectrumPoints(values, {}, 1000.0, LogFrequencyAxis{2000.0, 5000.0, 1000.0, 8});
    ASSERT_EQ(points.size(), 4u);
    EXPECT_DOUBLE_EQ(points.front().frequencyHz, 2000.0);
    EXPECT_DOUBLE_EQ(points.back().frequencyHz, 5000.0);
}

TEST(SpectrumPointsTest, NothingDrawnGivesNoPoints) {
    const std::vector<float> two{1, 1};
    const std::vector<float> eight(8, 1.0f);
    EXPECT_TRUE(LineSpectrumPoints({}, {}, 1000.0, std::nullopt).empty());
    EXPECT_TRUE(LineSpectrumPoints(two, {}, 1000.0, std::nullopt).empty());
    for (double binHz : {0.0, -1.0, std::nan(""), static_cast<double>(INFINITY)}) {
        EXPECT_TRUE(LineSpectrumPoints(eight, {}, binHz, std::nullopt).empty()) << binHz;
    }
}

} // namespace
} // namespace ondavix
