// Which value a pixel column shows, predicted from the scene's numbers written here: x step 0.9175
// a value at 2048 values; world scale zoom x 0.92 x 0.00695 (as a float); camera x
// (zoom x 12.0165 - 12.0165) x scroll + 5.99712, 15 units in front of the plane, the line 0.01 in
// front of it; cot(pi/8) = 2.4142134 whatever the panel's shape.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "scene/LogFrequencyAxis.h"
#include "scene/ValueUnderPixel.h"

namespace ondavix {
namespace {

constexpr int kWidth = 368;
constexpr std::size_t kValues = 2048;

double CameraX(double zoom, double scroll) { return (zoom * 12.0165 - 12.0165) * scroll + 5.99712; }

// The pixel column a model x falls in.
int ColumnOf(double modelX, double zoom, double scroll) {
    const double worldX = modelX * static_cast<double>(static_cast<float>(zoom * 92.0 / 100.0 * 0.00695));
    const double ndc = 2.4142134 * (worldX - CameraX(zoom, scroll)) / (15.0 - 0.01);
    return static_cast<int>(std::floor((ndc + 1.0) / 2.0 * kWidth));
}

// On the logarithmic axis from 20 Hz to 22050 Hz (44100 Hz, 2048 values), value i stands at
// 0.9175 x (1 + 2045 x ln(f / 20) / ln(1102.5)).
double LogModelX(std::size_t index) {
    const double hertz = static_cast<double>(index) * 22050.0 / 2048.0;
    return 0.9175 * (1.0 + 2045.0 * std::log(hertz / 20.0) / std::log(22050.0 / 20.0));
}

struct PeakCase {
    const char* name;
    double zoom;
    double scroll;
    bool logarithmic;
    std::size_t peak;
};

class ValueUnderPixelTest : public ::testing::TestWithParam<PeakCase> {};

// A lone peak among quieter values: the column that shows the peak reads the peak, whichever value
// lies nearest the column's centre; the columns two to either side do not.
TEST_P(ValueUnderPixelTest, TheColumnShowingAPeakReadsThePeak) {
    const PeakCase& c = GetParam();
    std::vector<float> values(kValues, 0.01f);
    values[c.peak] = 1.0f;
    std::optional<LogFrequencyAxis> axis;
    if (c.logarithmic) axis = MakeLogFrequencyAxis(20.0, 0.0, 44100, static_cast<std::uint32_t>(kValues));
    const double modelX = c.logarithmic ? LogModelX(c.peak) : static_cast<double>(c.peak) * 0.9175;
    const int column = ColumnOf(modelX, c.zoom, c.scroll);
    ASSERT_GT(column, 1);
    ASSERT_LT(column, kWidth - 2);

    const auto read = ValueIndexUnderPixel(values, column, c.zoom, c.scroll, kWidth, axis);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, c.peak);
    for (const int beside : {column - 2, column + 2}) {
        const auto other = ValueIndexUnderPixel(values, beside, c.zoom, c.scroll, kWidth, axis);
        ASSERT_TRUE(other.has_value()) << "column " << beside;
        EXPECT_NE(*other, c.peak) << "column " << beside;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, ValueUnderPixelTest,
    ::testing::Values(
        // At zoom 1 a column covers about 5.7 values: most peaks lie off the column's centre value.
        PeakCase{"Zoom1Quarter", 1.0, 0.0, false, 512}, PeakCase{"Zoom1Middle", 1.0, 0.0, false, 1022},
        PeakCase{"Zoom1OffCentre", 1.0, 0.0, false, 1400}, PeakCase{"Zoom2", 2.0, 0.0, false, 300},
        PeakCase{"Zoom4Scrolled", 4.0, 0.5, false, 1000}, PeakCase{"Zoom4ScrolledToTheEnd", 4.0, 1.0, false, 1900},
        PeakCase{"LogarithmicHigh", 1.0, 0.0, true, 700}, PeakCase{"LogarithmicMiddle", 1.0, 0.0, true, 93}),
    [](const auto& info) { return std::string(info.param.name); });

// Zoomed in so far that a value spans several columns, each column reads the value nearest its
// centre: value k stands at column ColumnOf(k x 0.9175), and half a value's width to either side
// still reads k.
TEST(ValueUnderPixel, ZoomedInEachColumnReadsTheNearestValue) {
    const double zoom = 32.0, scroll = 0.25;
    std::vector<float> values(kValues, 0.5f);
    for (const std::size_t k : {500u, 530u, 531u, 555u}) {
        const int column = ColumnOf(static_cast<double>(k) * 0.9175, zoom, scroll);
        ASSERT_GT(column, 0);
        ASSERT_LT(column, kWidth);
        const auto read = ValueIndexUnderPixel(values, column, zoom, scroll, kWidth, std::nullopt);
        ASSERT_TRUE(read.has_value()) << k;
        EXPECT_EQ(*read, k);
    }
}

// Nothing is drawn beside the line, nor from fewer than 2 values or into a panel without width.
TEST(ValueUnderPixel, ColumnsWithoutALineReadNothing) {
    const std::vector<float> values(kValues, 0.5f);
    struct Case {
        const char* name;
        std::size_t count;
        double pixel;
        int width;
    };
    // At zoom 1 the line spans x 0.9175 .. 1877.2 while the panel shows 937.93 -+ 971.08.
    const Case cases[] = {{"left of the line", kValues, 0.0, kWidth},
                          {"right of the line", kValues, kWidth - 1.0, kWidth},
                          {"one value", 1, 100.0, kWidth},
                          {"no width", kValues, 0.0, 0}};
    for (const Case& c : cases) {
        const auto read = ValueIndexUnderPixel(std::span(values).first(c.count), c.pixel, 1.0, 0.0, c.width, std::nullopt);
        EXPECT_FALSE(read.has_value()) << c.name;
    }
}

} // namespace
} // namespace ondavix
