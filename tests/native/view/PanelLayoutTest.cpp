#include <gtest/gtest.h>

#include <climits>

#include "view/PanelLayout.h"

namespace ondavix {
namespace {

struct LayoutCase {
    int width, height, fontSize;
    PanelLayout expected;
};

void ExpectLayout(const PanelLayout& got, const PanelLayout& e) {
    EXPECT_EQ(got.innerLeft, e.innerLeft);
    EXPECT_EQ(got.innerTop, e.innerTop);
    EXPECT_EQ(got.innerWidth, e.innerWidth);
    EXPECT_EQ(got.innerHeight, e.innerHeight);
    EXPECT_EQ(got.levelLabelLeft, e.levelLabelLeft);
    EXPECT_EQ(got.levelLabelTop, e.levelLabelTop);
    EXPECT_EQ(got.freqLabelLeft, e.freqLabelLeft);
    EXPECT_EQ(got.freqLabelTop, e.freqLabelTop);
}

TEST(ComputeCaptionLayout, LeavesMarginsForTheCaptions) {
    const LayoutCase cases[] = {
        {400, 300, 8, {56, 1, 343, 280, 3, 2, 2, 281}},
        {400, 300, 9, {63, 1, 336, 278, 3, 2, 2, 279}}, // 22.5 truncated to 22
        {400, 300, 11, {77, 1, 322, 273, 3, 2, 2, 274}},
        // Too small for the margins: passed on unclamped.
        {50, 10, 8, {56, 1, -7, -10, 3, 2, 2, -9}},
        {400, 300, -3, {-21, 1, 420, 307, 3, 2, 2, 308}}, // -7.5 truncated to -7
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " font " << c.fontSize);
        ExpectLayout(ComputeCaptionLayout(c.width, c.height, c.fontSize), c.expected);
    }
}

TEST(ComputeCaptionLayout, ExtremeSizesSaturate) {
    const PanelLayout huge = ComputeCaptionLayout(INT_MIN, INT_MAX, INT_MAX);
    EXPECT_EQ(huge.innerLeft, INT_MAX);
    EXPECT_EQ(huge.innerWidth, INT_MIN);
    const PanelLayout tall = ComputeCaptionLayout(100, INT_MAX, 0);
    EXPECT_EQ(tall.innerHeight, INT_MAX);
    EXPECT_EQ(tall.freqLabelTop, INT_MAX);
}

} // namespace
} // namespace ondavix
