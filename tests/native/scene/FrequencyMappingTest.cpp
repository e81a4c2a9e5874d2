#include <gtest/gtest.h>

#include <cmath>

#include "scene/FrequencyMapping.h"

namespace ondavix {
namespace {

// 2048 values at 44100 Hz: bins 22050 / 2048 = 10.7666 Hz wide, neighbouring values 0.9175 apart in
// model x (2048 / 2048 * 0.9175), so value 1 stands at x 0.9175 and value 2046 (the last drawn) at
// 1877.205. On a panel 400 pixels wide at zoom 1 model x 937.929 is the centre and 971.08 model
// units reach from there to either edge.
constexpr double kBinHz = 22050.0 / 2048.0;
constexpr double kStep = 0.9175;
constexpr double kCentreX = 937.929;
constexpr double kHalfWidthX = 971.08;

double PixelAtZoom1(double modelX) {
    return 200.0 + (modelX - kCentreX) / kHalfWidthX * 200.0;
}

TEST(FrequencyMapping, TheLinearAxisPutsEachBinAtItsStep) {
    const FrequencyMapping mapping(44100, 2048, false, 20.0, 0.0);
    EXPECT_FALSE(mapping.Logarithmic());
    EXPECT_DOUBLE_EQ(mapping.NyquistHz(), 22050.0);
    EXPECT_DOUBLE_EQ(mapping.BinHz(), kBinHz);
    EXPECT_DOUBLE_EQ(mapping.BinFrequency(3), 3 * kBinHz);
    EXPECT_NEAR(mapping.XStep(), kStep, 1e-6);
    EXPECT_NEAR(mapping.LineFirstX(), kStep, 1e-6);
    EXPECT_NEAR(mapping.LineLastX(), 2046 * kStep, 1e-3);
    // 1 kHz is 1000 / 10.7666 = 92.88 bins up.
    EXPECT_NEAR(mapping.ModelX(1000.0), 1000.0 / kBinHz * kStep, 1e-4);
    // The step is 0.9175 as a float (0.917500019): 2e-8 of the frequency off.
    EXPECT_NEAR(mapping.FrequencyAtModelX(1000.0 / kBinHz * kStep), 1000.0, 1e-4);
    for (const double hertz : {10.7666, 440.0, 1000.0, 15000.0, 22050.0}) {
        EXPECT_NEAR(mapping.FrequencyAtModelX(mapping.ModelX(hertz)), hertz, 1e-9 * hertz) << hertz;
    }
}

TEST(FrequencyMapping, TheLogarithmicAxisSpansTheSameLine) {
    const FrequencyMapping mapping(44100, 2048, true, 20.0, 0.0);
    ASSERT_TRUE(mapping.Logarithmic());
    EXPECT_DOUBLE_EQ(mapping.Axis()->highHz, 22050.0);
    EXPECT_DOUBLE_EQ(mapping.BinHz(), kBinHz);
    EXPECT_NEAR(mapping.ModelX(20.0), kStep, 1e-6);
    EXPECT_NEAR(mapping.ModelX(22050.0), 2046 * kStep, 1e-3);
    // 1 kHz: ln(50) / ln(1102.5) of the way, 0.9175 * (1 + 2045 * 0.558432).
    EXPECT_NEAR(mapping.ModelX(1000.0), 1048.7017, 1e-3);
    EXPECT_NEAR(mapping.FrequencyAtModelX(1048.7017), 1000.0, 1e-3);
}

TEST(FrequencyMapping, ScalesWithoutADrawableAxisAreLinear) {
    // Low above half the rate, no rate, too few values.
    for (const FrequencyMapping& mapping : {FrequencyMapping(44100, 2048, true, 30000.0, 0.0),
                                             FrequencyMapping(0, 2048, true, 20.0, 0.0),
                                             FrequencyMapping(44100, 3, true, 20.0, 0.0)}) {
        EXPECT_FALSE(mapping.Logarithmic());
    }
    EXPECT_EQ(FrequencyMapping(44100, 0, false, 20.0, 0.0).BinHz(), 0.0) << "no values, no bins";
}

TEST(FrequencyMapping, TheRangesTopStaysBelowHalfTheRate) {
    struct Case {
        double high;
        double expected;
    };
    for (const Case& c : {Case{0.0, 22050.0}, Case{16000.0, 16000.0}, Case{30000.0, 22050.0}}) {
        EXPECT_DOUBLE_EQ(FrequencyMapping(44100, 2048, false, 20.0, c.high).RangeHighHz(), c.expected) << c.high;
    }
}

TEST(FrequencyMapping, TheLinesEndsAppearOnThePanelAtZoom1) {
    for (const bool logarithmic : {false, true}) {
        SCOPED_TRACE(logarithmic);
        const FrequencyMapping mapping(44100, 2048, logarithmic, 20.0, 0.0);
        const double first = logarithmic ? 20.0 : kBinHz;
        const double last = logarithmic ? 22050.0 : 2046 * kBinHz;
        EXPECT_NEAR(mapping.PixelAtFrequency(first, 1.0, 0.0, 400), PixelAtZoom1(kStep), 0.02); // 7.02
        EXPECT_NEAR(mapping.PixelAtFrequency(last, 1.0, 0.0, 400), PixelAtZoom1(2046 * kStep), 0.02); // 393.45
        EXPECT_NEAR(mapping.FrequencyAtPixel(mapping.PixelAtFrequency(1000.0, 1.0, 0.0, 400), 1.0, 0.0, 400), 1000.0,
                    1e-6);
        // Zoomed in 4 times and scrolled half way, a frequency keeps its pixel there and back.
        EXPECT_NEAR(mapping.FrequencyAtPixel(mapping.PixelAtFrequency(5000.0, 4.0, 0.5, 400), 4.0, 0.5, 400), 5000.0,
                    1e-6);
    }
}

TEST(FrequencyMapping, ThePanelShowsFrequenciesWithinTheAxis) {
    // At zoom 1 the panel reaches past the line's ends on both sides: the range stops there.
    const FrequencySpan log = FrequencyMapping(44100, 2048, true, 20.0, 0.0).PanelFrequencies(1.0, 0.0, 400);
    EXPECT_DOUBLE_EQ(log.lowHz, 20.0);
    EXPECT_DOUBLE_EQ(log.highHz, 22050.0);
    const FrequencySpan linear = FrequencyMapping(44100, 2048, false, 20.0, 0.0).PanelFrequencies(1.0, 0.0, 400);
    EXPECT_DOUBLE_EQ(linear.lowHz, 0.0);
    EXPECT_DOUBLE_EQ(linear.highHz, 22050.0);
    // Zoomed in 4 times at scroll 0 the camera stays: the panel's right edge shows model x
    // (937.929 + 971.08) / 4 = 477.25, 477.25 / 0.9175 bins up (5600 Hz), its left edge a model x
    // below 0, which is 0 Hz.
    const FrequencySpan zoomed = FrequencyMapping(44100, 2048, false, 20.0, 0.0).PanelFrequencies(4.0, 0.0, 400);
    EXPECT_DOUBLE_EQ(zoomed.lowHz, 0.0);
    EXPECT_NEAR(zoomed.highHz, (kCentreX + kHalfWidthX) / 4.0 / kStep * kBinHz, 1.0);
}

TEST(FrequencyMapping, ShownVerticesFollowTheAxis) {
    const FrequencyMapping linear(44100, 2048, false, 20.0, 0.0);
    const VisibleRange whole = linear.VisibleVertices(1.0, 0.0);
    EXPECT_EQ(whole.start, 0u);
    EXPECT_EQ(whole.count, 2046u) << "all but the last vertex";
    const LineStretch stretch = linear.ShownStretch(1.0, 0.0);
    EXPECT_NEAR(stretch.left, kStep, 1e-6);
    EXPECT_NEAR(stretch.right, 2046 * kStep, 1e-3);
    // From 1 kHz up on the logarithmic axis: values from bin 93 (1001.3 Hz) on.
    const FrequencyMapping log(44100, 2048, true, 1000.0, 0.0);
    const VisibleRange fromOneKilohertz = log.VisibleVertices(1.0, 0.0);
    EXPECT_EQ(fromOneKilohertz.start, 92u);
    EXPECT_EQ(fromOneKilohertz.count, 2047u - 92u);
}

} // namespace
} // namespace ondavix
