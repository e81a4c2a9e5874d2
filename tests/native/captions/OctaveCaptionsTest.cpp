#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "captions/CaptionTexts.h"
#include "captions/OctaveCaptions.h"

namespace ondavix {
namespace {

struct OctaveCase {
    const char* name;
    double low, high;
    std::size_t maxCount;
    std::vector<double> expected;
};

class OctaveCaptionsTest : public ::testing::TestWithParam<OctaveCase> {};

TEST_P(OctaveCaptionsTest, FrequenciesAtOctaveSteps) {
    const OctaveCase& c = GetParam();
    EXPECT_EQ(OctaveCaptionFrequencies(c.low, c.high, c.maxCount), c.expected);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, OctaveCaptionsTest,
    ::testing::Values(
        // 20 Hz to 22050 Hz holds ten octaves of 1 kHz (31.25 .. 16000): every second one fits six.
        OctaveCase{"WholeBandEverySecondOctave", 20, 22050, 6, {62.5, 250, 1000, 4000, 16000}},
        OctaveCase{"FewOctavesEachOne", 200, 2100, 6, {250, 500, 1000, 2000}},
        // Narrower than an octave: quarter octaves, 2^(k/4) kHz.
        OctaveCase{"NarrowBandQuarterOctaves", 900, 1300, 6,
                   {1000, 1000 * std::exp2(0.25)}},
        OctaveCase{"OneFrequencyBand", 1000, 1000, 6, {1000}},
        OctaveCase{"NoLabels", 20, 22050, 0, {}},
        OctaveCase{"EmptyBand", 2000, 1000, 6, {}},
        OctaveCase{"NoLowEnd", 0, 1000, 6, {}},
        OctaveCase{"NotANumber", kNaN, 1000, 6, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A band of subnormal frequencies (a host may set one: any positive low end is usable): the powers
// of two round far there, and none may fall outside the band.
TEST(OctaveCaptionFrequencies, StayInsideABandOfSubnormalFrequencies) {
    const double low = 6.3240402667679558e-321, high = 8.063657263350485e-317;
    const std::vector<double> frequencies = OctaveCaptionFrequencies(low, high, 6);
    EXPECT_FALSE(frequencies.empty());
    for (const double f : frequencies) {
        EXPECT_GE(f, low);
        EXPECT_LE(f, high);
    }
}

TEST(OctaveCaptionTexts, InTheZoomedCaptionsStyle) {
    EXPECT_EQ(FrequencyText(62.5, '.', ""), "63 Hz");
    EXPECT_EQ(FrequencyText(250, '.', ""), "250 Hz");
    EXPECT_EQ(FrequencyText(1000, '.', ""), "1 KHz");
    EXPECT_EQ(FrequencyText(16000, ',', "."), "16 KHz");
    EXPECT_EQ(FrequencyText(1189.207, ',', "."), "1,2 KHz");
}

} // namespace
} // namespace ondavix
