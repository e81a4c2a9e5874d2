// The status strip's text for a point of the line, as a table: what each frequency and level
// reads as, and that values no line can have give no text.
#include "LineValueText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

struct Case {
    double hertz;
    double levelDb;
    std::wstring text;
};

TEST(QuellmoorLineValueText, EachValueReadsAsItsRoundedFrequencyAndLevel)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        {0.0, -200.0, L"0 Hz  -200.0 dB"},      // the lowest value, silence
        {5.3833, -75.04, L"5 Hz  -75.0 dB"},
        {918.46, -12.34, L"918 Hz  -12.3 dB"},
        {999.4, -0.04, L"999 Hz  0.0 dB"},      // no "-0.0"
        {-0.0, -0.0, L"0 Hz  0.0 dB"},
        {999.6, 3.26, L"1.0 KHz  3.3 dB"},      // rounds to 1000: kilohertz from there
        {1234.0, -34.51, L"1.2 KHz  -34.5 dB"},
        {2001.9, -4.37, L"2.0 KHz  -4.4 dB"},
        {16537.8, -60.96, L"16.5 KHz  -61.0 dB"},
        {22039.7, -75.0, L"22.0 KHz  -75.0 dB"},
        {96000.0, 0.0, L"96.0 KHz  0.0 dB"},
        {nan, -3.0, L""},
        {1000.0, nan, L""},
        {infinity, -3.0, L""},
        {1000.0, -infinity, L""},
        {-5.0, -10.0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hertz << " Hz, " << c.levelDb << " dB");
        EXPECT_EQ(quellmoor::LineValueText(c.hertz, c.levelDb), c.text);
    }
}

TEST(QuellmoorLineValueText, TheLargestFiniteValuesStillGiveAText)
{
    constexpr double largest = std::numeric_limits<double>::max();
    const std::wstring text = quellmoor::LineValueText(largest, -largest);
    // Hundreds of digits each, which is silly but neither lost nor cut short.
    ASSERT_GT(text.size(), 600u);
    EXPECT_NE(text.find(L".0 KHz  -"), std::wstring::npos);
    EXPECT_EQ(text.substr(text.size() - 5), L".0 dB");
}

} // namespace
