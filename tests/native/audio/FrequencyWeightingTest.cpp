#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "audio/FrequencyWeighting.h"

namespace ondavix {
namespace {

// IEC 61672-1's frequency-response formulas, written out here from the standard: the pole
// frequencies f1..f4 and the normalisation constants A1000 and C1000.
constexpr double f1 = 20.598997, f2 = 107.65265, f3 = 737.86223, f4 = 12194.217;
constexpr double A1000 = -2.000, C1000 = -0.062;

double StandardC(double f) {
    return 20 * std::log10(f4 * f4 * f * f / ((f * f + f1 * f1) * (f * f + f4 * f4))) - C1000;
}
double StandardA(double f) {
    return 20 * std::log10(f4 * f4 * std::pow(f, 4) /
                           ((f * f + f1 * f1) * std::sqrt(f * f + f2 * f2) * std::sqrt(f * f + f3 * f3) *
                            (f * f + f4 * f4))) -
           A1000;
}

// The standard's table at the exact base-ten frequencies 1000 * 10^(n/10) (nominal 31.5 Hz is
// n = -15), rounded to 0.1 dB there.
struct TabulatedCase {
    double nominalHz;
    int n;
    double aDb;
    double cDb;
};

constexpr TabulatedCase kTable[] = {
    {31.5, -15, -39.4, -3.0}, {63, -12, -26.2, -0.8}, {125, -9, -16.1, -0.2}, {250, -6, -8.6, 0.0},
    {500, -3, -3.2, 0.0},     {1000, 0, 0.0, 0.0},    {2000, 3, 1.2, -0.2},   {4000, 6, 1.0, -0.8},
    {8000, 9, -1.1, -3.0},    {16000, 12, -6.6, -8.5},
};

TEST(FrequencyWeightingTest, MatchesTheTabulatedValuesWithinTheirRounding) {
    for (const TabulatedCase& c : kTable) {
        const double f = 1000.0 * std::pow(10.0, c.n / 10.0);
        EXPECT_NEAR(WeightingDb(FrequencyWeighting::A, f), c.aDb, 0.05) << c.nominalHz;
        EXPECT_NEAR(WeightingDb(FrequencyWeighting::C, f), c.cDb, 0.05) << c.nominalHz;
        EXPECT_EQ(WeightingDb(FrequencyWeighting::None, f), 0.0) << c.nominalHz;
    }
}

TEST(FrequencyWeightingTest, FollowsTheStandardsFormulasAcrossTheBand) {
    const double frequencies[] = {1, 10, 20, 43.07, 100, 440, 997, 1000, 3000, 10000, 12194.217, 20000, 96000};
    for (double f : frequencies) {
        EXPECT_NEAR(WeightingDb(FrequencyWeighting::A, f), StandardA(f), 1e-9) << f;
        EXPECT_NEAR(WeightingDb(FrequencyWeighting::C, f), StandardC(f), 1e-9) << f;
        EXPECT_NEAR(WeightingGain(FrequencyWeighting::A, f), std::pow(10.0, StandardA(f) / 20), 1e-12) << f;
        EXPECT_NEAR(WeightingGain(FrequencyWeighting::C, f), std::pow(10.0, StandardC(f) / 20), 1e-12) << f;
    }
}

// What a bin can bring: the constant part (0 Hz), a NaN from a broken rate, frequencies beyond any
// band. A and C reject the constant part entirely; no weighting leaves every value alone.
TEST(FrequencyWeightingTest, EdgeFrequenciesHaveDefinedGains) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (FrequencyWeighting w : {FrequencyWeighting::A, FrequencyWeighting::C}) {
        EXPECT_EQ(WeightingDb(w, 0.0), -inf);
        EXPECT_EQ(WeightingDb(w, -5.0), -inf);
        EXPECT_EQ(WeightingGain(w, 0.0), 0.0);
        EXPECT_TRUE(std::isnan(WeightingDb(w, nan)));
        EXPECT_EQ(WeightingGain(w, inf), 0.0);
        EXPECT_EQ(WeightingGain(w, 1e300), 0.0);
    }
    for (double f : {0.0, -1.0, inf, nan}) EXPECT_EQ(WeightingGain(FrequencyWeighting::None, f), 1.0);
}

} // namespace
} // namespace ondavix
