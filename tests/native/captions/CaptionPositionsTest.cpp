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
    // A 41-pixel label is centred with 20 pixels to the left of its line: 56 + trunc(765 / d + 14.0598 - 20)
    // for the divisors d = 1.328, 1.99, 3.98, 7.95 and 23.5, worked out by hand.
    struct Case {
        int label;
        int left;
    };
    for (const Case c : {Case{1, 56 + 570}, Case{2, 56 + 378}, Case{3, 56 + 186}, Case{4, 56 + 90}, Case{5, 56 + 26}}) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(FrequencyCaptionLeft(c.label, kPanelLeft, 800, 800, 41), c.left);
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
