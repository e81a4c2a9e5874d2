#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "captions/CaptionPositions.h"
#include "library/OndavixError.h"

namespace ondavix {
namespace {

TEST(FrequencyCaptionLeft, PlacesLabelsOnTheirGridLines) {
    // Client area 800 wide: R = 765, step 800 / 56.9.
    constexpr int kPanelLeft = 56;
    EXPECT_EQ(FrequencyCaptionLeft(0, kPanelLeft, 800, 800, 40), kPanelLeft + 744); // right edge 2 px left
    struct Case {
        int label;
        double divisor;
    };
    for (const Case c : {Case{1, 1.328}, Case{2, 1.99}, Case{3, 3.98}, Case{4, 7.95}, Case{5, 23.5}}) {
        SCOPED_TRACE(c.label);
        // A 41-pixel label is centred with 20 pixels to the left of its line.
        const int line = static_cast<int>(765 / c.divisor + 800 / 56.9);
        EXPECT_NEAR(FrequencyCaptionLeft(c.label, kPanelLeft, 800, 800, 41), kPanelLeft + line - 20, 1);
    }
    EXPECT_LT(FrequencyCaptionLeft(5, 0, 800, 800, 30), FrequencyCaptionLeft(4, 0, 800, 800, 30));
}

TEST(LevelCaptionTop, CentresLabelsOnTheLevelLines) {
    struct Case {
        int label;
        bool fixedTexts;
        int top;
    };
    // Client area 400 high, font size 8.
    for (const Case c : {Case{0, true, 13}, Case{0, false, 13}, Case{4, true, 339}, Case{4, false, 337}}) {
        SCOPED_TRACE(::testing::Message() << c.label << (c.fixedTexts ? " fixed" : " computed"));
        EXPECT_EQ(LevelCaptionTop(c.label, 400, 8, c.fixedTexts), c.top);
    }
    EXPECT_LT(LevelCaptionTop(1, 400, 8, true), LevelCaptionTop(2, 400, 8, true));
}

TEST(CaptionPositions, ExtremeInputsSaturateAndBadLabelsFail) {
    EXPECT_EQ(FrequencyCaptionLeft(0, INT_MAX, INT_MAX, INT_MAX, 0), INT_MAX);
    EXPECT_EQ(FrequencyCaptionLeft(5, INT_MIN, INT_MIN, INT_MIN, INT_MAX), INT_MIN);
    EXPECT_EQ(LevelCaptionTop(4, INT_MIN, INT_MAX, false), INT_MIN);
    EXPECT_EQ(LevelCaptionTop(4, INT_MAX, INT_MIN, true), INT_MAX);
    for (const int label : {-1, 6}) {
        EXPECT_THROW(FrequencyCaptionLeft(label, 0, 800, 800, 40), OndavixError);
    }
    for (const int label : {-1, 5}) {
        EXPECT_THROW(LevelCaptionTop(label, 400, 8, true), OndavixError);
    }
}

} // namespace
} // namespace ondavix
