#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "scene/FrequencyLineMesh.h"
#include "scene/LinePixels.h"
#include "scene/LogFrequencyAxis.h"

namespace ondavix {
namespace {

// 2048 values at 44100 Hz: value i is at i * 22050 / 2048 Hz (10.7666 Hz apart); the linear
// line's step is 0.9175, so value 1 stands at x 0.9175 and value 2046 (the last drawn) at 1877.205.
constexpr double kBinHz = 22050.0 / 2048.0;

LogFrequencyAxis Axis() {
    const auto axis = MakeLogFrequencyAxis(20.0, 0.0, 44100, 2048);
    EXPECT_TRUE(axis.has_value());
    return axis.value_or(LogFrequencyAxis{20.0, 22050.0, kBinHz, 2048});
}

TEST(LogFrequencyAxis, LowAndHighTakeTheLinearLinesEnds) {
    const LogFrequencyAxis axis = Axis();
    EXPECT_DOUBLE_EQ(axis.highHz, 22050.0) << "high 0 is half the sample rate";
    EXPECT_DOUBLE_EQ(axis.binHz, kBinHz);
    EXPECT_NEAR(LogAxisX(axis, 20.0), 0.9175, 1e-6);
    EXPECT_NEAR(LogAxisX(axis, 22050.0), 0.9175 * 2046, 1e-4);
    // 1 kHz: ln(50) / ln(1102.5) of the way, 0.9175 * (1 + 2045 * 0.558432).
    EXPECT_NEAR(LogAxisX(axis, 1000.0), 1048.7017, 1e-3);
    EXPECT_NEAR(LogAxisFrequency(axis, 1048.7017), 1000.0, 1e-3);
    // Equal ratios, equal distances: one octave is as wide low as high.
    EXPECT_NEAR(LogAxisX(axis, 200.0) - LogAxisX(axis, 100.0), LogAxisX(axis, 8000.0) - LogAxisX(axis, 4000.0), 1e-9);
}

TEST(LogFrequencyAxis, SettingsWithoutAnAxis) {
    struct Case {
        double low, high;
        int rate;
        std::uint32_t size;
    };
    const Case cases[] = {
        {20, 0, 44100, 3},          // too few values
        {20, 0, 0, 2048},           // no sample rate
        {30000, 0, 44100, 2048},    // low above half the rate
        {1000, 500, 44100, 2048},   // high below low
        {0, 0, 44100, 2048},        // no low end
        {20, std::numeric_limits<double>::infinity(), 44100, 2048},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(MakeLogFrequencyAxis(c.low, c.high, c.rate, c.size).has_value())
            << c.low << " " << c.high << " " << c.rate << " " << c.size;
    }
}

TEST(LogFrequencyAxis, PlacesEachVertexAtItsValuesFrequency) {
    const LogFrequencyAxis axis = Axis();
    std::vector<float> values(2048, 0.0f);
    std::vector<TColorVertex> vertices(2047);
    BuildSpectrumVertices(values, 1.0, kSpectrumYellowRed, vertices);
    PlaceOnLogAxis(axis, vertices);
    // Vertex v holds value v + 1.
    for (const std::size_t value : {2u, 93u, 1000u, 2046u}) {
        EXPECT_NEAR(vertices[value - 1].x, LogAxisX(axis, value * kBinHz), 1e-3) << value;
    }
    EXPECT_LT(vertices[0].x, 0.0f) << "value 1 (10.8 Hz) is below 20 Hz, left of the axis";
}

TEST(LogFrequencyAxis, TheWholeBandDrawsTheValuesFromLowToHigh) {
    const LogFrequencyAxis axis = Axis();
    // The linear whole band: vertices 0..2045.
    const VisibleRange range = LogVisibleRange(axis, VisibleRange{0, 2046});
    // The first value at or above 20 Hz is value 2 (21.5 Hz), vertex 1; the last is value 2047.
    EXPECT_EQ(range.start, 1u);
    EXPECT_EQ(range.count, 2046u);
    EXPECT_EQ(LogVisibleRange(axis, VisibleRange{0, 0}).count, 0u);
}

TEST(LogFrequencyAxis, AZoomedRangeKeepsTheSameStretchOfX) {
    const LogFrequencyAxis axis = Axis();
    // Linear vertices 1000..1099 span x 1001 * 0.9175 .. 1100 * 0.9175: on the log axis that is
    // 20 * 1102.5^((1001 - 1) / 2045) Hz .. 20 * 1102.5^((1100 - 1) / 2045) Hz.
    const double left = 20.0 * std::pow(1102.5, 1000.0 / 2045.0);
    const double right = 20.0 * std::pow(1102.5, 1099.0 / 2045.0);
    const VisibleRange range = LogVisibleRange(axis, VisibleRange{1000, 100});
    EXPECT_EQ(range.start + 1, static_cast<std::uint32_t>(std::ceil(left / kBinHz)));
    EXPECT_EQ(range.start + range.count, static_cast<std::uint32_t>(std::floor(right / kBinHz)));
}

// The line's plane seen by the camera at zoom 1: the camera at x 5.99712 looks at model x
// 5.99712 / 0.006394 = 937.93 in the panel's middle; the half width is 14.99 / cot(pi / 8) world
// units (6.2091), 971.08 model units.
TEST(LinePixels, ZoomOneCentresTheCameraAndMapsBothWays) {
    EXPECT_NEAR(LinePixelAtModelX(937.929, 1.0, 0.0, 400), 200.0, 0.01);
    EXPECT_NEAR(LineModelXAtPixel(0.0, 1.0, 0.0, 400), 937.929 - 971.08, 0.05);
    EXPECT_NEAR(LineModelXAtPixel(400.0, 1.0, 0.0, 400), 937.929 + 971.08, 0.05);
    for (const double zoom : {1.0, 2.0, 8.0}) {
        for (const double pixel : {0.0, 37.5, 399.0}) {
            const double x = LineModelXAtPixel(pixel, zoom, 0.5, 400);
            EXPECT_NEAR(LinePixelAtModelX(x, zoom, 0.5, 400), pixel, 1e-6);
        }
    }
}

} // namespace
} // namespace ondavix
