#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "captions/CaptionTexts.h"
#include "base/OndavixError.h"

namespace ondavix {
namespace {

using FrequencyTexts = std::array<std::string, kFrequencyCaptionCount>;
using LevelTexts = std::array<std::string, kLevelCaptionCount>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

template <typename F>
void ExpectRenderingTextError(F&& call) {
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const OndavixError& e) {
        EXPECT_EQ(std::string(e.what()), "Error: Exception: Rendering text.");
    }
}

TEST(ResolveCaptionRate, UnknownRatesCountAs48000) {
    EXPECT_EQ(ResolveCaptionRate(0), 48000);
    EXPECT_EQ(ResolveCaptionRate(-44100), 48000);
    EXPECT_EQ(ResolveCaptionRate(1), 1);
    EXPECT_EQ(ResolveCaptionRate(44100), 44100);
}

struct FrequencyCase {
    int rate;
    double zoom, scroll;
    char separator;
    FrequencyTexts texts;
};

TEST(FrequencyCaptionTexts, WholeBandAndZoomedBands) {
    const FrequencyCase cases[] = {
        // Whole band: fixed rows for the common rates.
        {44100, 1, 0, '.', {"22 KHz", "16.5 KHz", "11 KHz", "5.5 KHz", "2.75 KHz", "918 Hz"}},
        {48000, 1, 0, '.', {"24 KHz", "18 KHz", "12 KHz", "6 KHz", "3 KHz", "1 KHz"}},
        {96000, 1, 0, '.', {"48 KHz", "36 KHz", "24 KHz", "12 KHz", "6 KHz", "2 KHz"}},
        {192000, 1, 0, '.', {"96 KHz", "72 KHz", "48 KHz", "24 KHz", "12 KHz", "4 KHz"}},
        {0, 1, 0, '.', {"24 KHz", "18 KHz", "12 KHz", "6 KHz", "3 KHz", "1 KHz"}},
        {-5, 1, 0, '.', {"24 KHz", "18 KHz", "12 KHz", "6 KHz", "3 KHz", "1 KHz"}},
        // Other rates: whole kilohertz, even below 1 kHz.
        {32000, 1, 0, '.', {"16 KHz", "12 KHz", "8 KHz", "4 KHz", "2 KHz", "1 KHz"}},
        {22050, 1, 0, '.', {"11 KHz", "8 KHz", "6 KHz", "3 KHz", "1 KHz", "0 KHz"}},
        // Zoomed case whenever zoom is not 1 or scroll not 0, the table unused.
        {44100, 1, 0.5, '.', {"22.1 KHz", "16.5 KHz", "11.0 KHz", "5.5 KHz", "2.8 KHz", "919 Hz"}},
        {44100, 1, 0.5, ',', {"22,1 KHz", "16,5 KHz", "11,0 KHz", "5,5 KHz", "2,8 KHz", "919 Hz"}},
        {48000, 2, 0, '.', {"12 KHz", "9 KHz", "6 KHz", "3 KHz", "1.5 KHz", "500 Hz"}},
        {48000, 2, 1, '.', {"24 KHz", "21 KHz", "18 KHz", "15 KHz", "13.5 KHz", "12.5 KHz"}},
        // Below the band's start: negative frequencies stay whole hertz.
        {48000, 0.5, 1, '.', {"24 KHz", "12 KHz", "0 Hz", "-12000 Hz", "-18000 Hz", "-22000 Hz"}},
    };
    for (const FrequencyCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " zoom " << c.zoom << " scroll " << c.scroll);
        EXPECT_EQ(FrequencyCaptionTexts(c.rate, c.zoom, c.scroll, c.separator, ","), c.texts);
    }
}

TEST(FrequencyCaptionTexts, ImpossibleBandsAreFailures) {
    ExpectRenderingTextError([] { FrequencyCaptionTexts(48000, 0.0, 0.0, '.', ","); });
    ExpectRenderingTextError([] { FrequencyCaptionTexts(48000, kNaN, 0.0, '.', ","); });
    ExpectRenderingTextError([] { FrequencyCaptionTexts(48000, 2.0, kInf, '.', ","); });
    ExpectRenderingTextError([] { FrequencyCaptionTexts(48000, 1e-320, 0.0, '.', ","); });
    ExpectRenderingTextError([] { FrequencyCaptionText(6, 48000, 1.0, 0.0, '.', ","); });
}

TEST(FrequencyCaptionTexts, HugeFrequenciesAreWrittenOut) {
    const FrequencyTexts texts = FrequencyCaptionTexts(48000, 1e-300, 0.0, '.', ",");
    // 2.4e301 kilohertz, every digit written out.
    ASSERT_EQ(texts[0].size(), 302u + 4u);
    EXPECT_EQ(texts[0].find_first_not_of("0123456789"), 302u);
    EXPECT_EQ(texts[0].substr(302), " KHz");
}

// From 1 MHz on, the one-decimal form groups its whole kilohertz by thousands with the locale's
// separator; the whole-kilohertz form is written without.
struct GroupingCase {
    int rate;
    double scroll;
    char decimal;
    const char* thousands;
    const char* text; // of the right-hand caption at zoom 1
};

TEST(FrequencyCaptionTexts, OneDecimalKilohertzGroupThousands) {
    const GroupingCase cases[] = {
        // 2469000 / 2 = 1234500 Hz, scroll moving nothing at zoom 1 but selecting the zoomed form.
        {2469000, 0.5, '.', ",", "1,234.5 KHz"},
        {2469000, 0.5, ',', ".", "1.234,5 KHz"},
        {2469000, 0.5, ',', "\xC2\xA0", "1\xC2\xA0" "234,5 KHz"}, // a no-break space, as UTF-8
        {2469000, 0.5, '.', "", "1234.5 KHz"},
        // 1000000000.5 Hz: two groups, the tenth rounded to 0.
        {2000000001, 0.5, '.', ",", "1,000,000.0 KHz"},
        // Below 1 MHz nothing is grouped; whole kilohertz never are.
        {1999800, 0.5, '.', ",", "999.9 KHz"},
        {4000000, 0.5, '.', ",", "2000 KHz"},
    };
    for (const GroupingCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " thousands '" << c.thousands << "'");
        EXPECT_EQ(FrequencyCaptionText(0, c.rate, 1.0, c.scroll, c.decimal, c.thousands), c.text);
    }
}

struct LevelCase {
    double amplitude;
    LevelTexts texts;
};

TEST(LevelCaptionTexts, FixedAtAmplitudeOneComputedOtherwise) {
    const LevelCase cases[] = {
        {1.0, {"  0 dB", "-20 dB", "-40 dB", "-60 dB", "-75 dB"}},
        {0.0, {"-inf dB", "-inf dB", "-inf dB", "-inf dB", "-inf dB"}},
        {0.1, {"20 dB", "0 dB", "-20 dB", "-40 dB", "-55 dB"}},
        {10.0, {"-20 dB", "-40 dB", "-60 dB", "-80 dB", "-95 dB"}},
        {2.0, {"-6.02 dB", "-26 dB", "-46 dB", "-66 dB", "-81 dB"}},
        {0.5, {"6.02 dB", "-14 dB", "-34 dB", "-54 dB", "-69 dB"}},
        // Three significant digits at most; exponent form from 1000 on and below 0.00001.
        {2e-60, {"1.19e+03 dB", "1.17e+03 dB", "1.15e+03 dB", "1.13e+03 dB", "1.12e+03 dB"}},
        {0.99999, {"0.0000869 dB", "-20 dB", "-40 dB", "-60 dB", "-75 dB"}},
        {1.0000001, {"-8.69e-07 dB", "-20 dB", "-40 dB", "-60 dB", "-75 dB"}},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.amplitude);
        EXPECT_EQ(LevelCaptionTexts(c.amplitude), c.texts);
    }
    EXPECT_EQ(LevelCaptionText(0, 2.0, ','), "-6,02 dB");
}

// On the decibel scale the captions name the levels of the grid's lines: the top (maxDb), then
// 5/9, 19/59, 9/49 and 21/221 of the way up from minDb. From -90 to 0 dB: -90 + 50, -90 + 28.98,
// -90 + 16.53, -90 + 8.55.
TEST(LevelCaptionTexts, DecibelScaleNamesTheLevelsOfTheGridLines) {
    const char* defaults[] = {"0 dB", "-40 dB", "-61 dB", "-73.5 dB", "-81.4 dB"};
    const char* shifted[] = {"-20 dB", "-37.8 dB", "-47.1 dB", "-52.7 dB", "-56.2 dB"}; // -60 .. -20
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(DecibelLevelCaptionText(k, -90, 0), defaults[k]) << k;
        EXPECT_EQ(DecibelLevelCaptionText(k, -60, -20), shifted[k]) << k;
    }
    EXPECT_EQ(DecibelLevelCaptionText(3, -90, 0, ','), "-73,5 dB");
    ExpectRenderingTextError([] { DecibelLevelCaptionText(5, -90, 0); });
    ExpectRenderingTextError([] { DecibelLevelCaptionText(1, -90, kInf); });
}

TEST(LevelCaptionTexts, LevelsWithoutLogarithmAreFailures) {
    for (const double amplitude : {-1.0, -1e-300, kNaN, kInf, -kInf}) {
        SCOPED_TRACE(amplitude);
        ExpectRenderingTextError([amplitude] { LevelCaptionTexts(amplitude); });
    }
    // Only the labels whose level overflows fail; the earlier ones have texts.
    EXPECT_EQ(LevelCaptionText(0, 1e305), "-6.1e+03 dB");
    ExpectRenderingTextError([] { LevelCaptionText(4, 1e305); });
    ExpectRenderingTextError([] { LevelCaptionText(5, 2.0); });
}

} // namespace
} // namespace ondavix
