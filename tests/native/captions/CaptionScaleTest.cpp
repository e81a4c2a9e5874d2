#include <gtest/gtest.h>

#include <climits>

#include "captions/CaptionScale.h"

namespace ondavix {
namespace {

// Expected values from the definition of a point (1/72 inch) and the layout's 96 DPI design:
// font pixels = points * dpi / 72, layout unit = points * dpi / 96, both to the nearest pixel.
struct ScaleCase {
    int points, dpi;
    int fontPixels, layoutUnit;
};

TEST(CaptionScale, FollowsTheDpi) {
    const ScaleCase cases[] = {
        {8, 96, 11, 8},    // 10.67 px; the unit is the size itself at 96
        {8, 144, 16, 12},  // 1.5 times
        {8, 192, 21, 16},  // 21.33 px
        {9, 120, 15, 11},  // 11.25
        {7, 144, 14, 11},  // 10.5 rounds away from zero
        {12, 72, 12, 9},
        {0, 144, 0, 0},
        {-8, 144, -16, -12},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " pt at " << c.dpi << " dpi");
        EXPECT_EQ(CaptionFontPixels(c.points, c.dpi), c.fontPixels);
        EXPECT_EQ(CaptionLayoutUnit(c.points, c.dpi), c.layoutUnit);
    }
}

TEST(CaptionScale, AResolutionNoScreenHasCountsAs96) {
    for (const int dpi : {0, -1, -144, INT_MIN, 9601, INT_MAX}) {
        SCOPED_TRACE(dpi);
        EXPECT_EQ(UsableDpi(dpi), 96);
        EXPECT_EQ(CaptionFontPixels(8, dpi), 11);
        EXPECT_EQ(CaptionLayoutUnit(8, dpi), 8);
    }
    EXPECT_EQ(UsableDpi(1), 1);
    EXPECT_EQ(UsableDpi(9600), 9600);
}

TEST(CaptionScale, SaturatesAtTheIntRange) {
    EXPECT_EQ(CaptionFontPixels(INT_MAX, 9600), INT_MAX);
    EXPECT_EQ(CaptionFontPixels(INT_MIN, 9600), INT_MIN);
    EXPECT_EQ(CaptionLayoutUnit(INT_MAX, 9600), INT_MAX);
}

} // namespace
} // namespace ondavix
