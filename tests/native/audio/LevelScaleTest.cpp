#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "audio/LevelScale.h"

namespace ondavix {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 20 log10 of a magnitude: 1.0 is 0 dB, a tenth -20 dB, half -6.0206 dB; nothing measurable reads
// -200 dB.
TEST(LevelScaleTest, MagnitudesReadTheirLevelsAndSilenceReadsMinus200) {
    struct Case { double magnitude, db; } cases[] = {
        {1.0, 0.0}, {0.1, -20.0}, {0.5, -6.0205999}, {10.0, 20.0}, {1e-9, -180.0},
        {1e-10, -200.0}, {0.0, -200.0}, {-1.0, -200.0}, {kNaN, -200.0}, {kInf, 1000.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(MagnitudeLevelDb(c.magnitude), c.db, 1e-6) << c.magnitude;
}

TEST(LevelScaleTest, GainsShiftLevelsByTheirDb) {
    EXPECT_NEAR(DbGain(0.0), 1.0, 1e-15);
    EXPECT_NEAR(DbGain(20.0), 10.0, 1e-12);
    EXPECT_NEAR(DbGain(-6.0205999), 0.5, 1e-8);
    EXPECT_NEAR(MagnitudeLevelDb(0.25 * DbGain(12.5)), MagnitudeLevelDb(0.25) + 12.5, 1e-9);
}

// The default range -90 .. 0 dB: -90 on the base line, 0 at the top, -45 halfway; below the range
// on the base line, above it over the top in proportion.
TEST(LevelScaleTest, LevelsStandBetweenTheBaseLineAndTheTop) {
    struct Case { double level, minDb, maxDb, height; } cases[] = {
        {-90, -90, 0, 0.0}, {0, -90, 0, 1.0}, {-45, -90, 0, 0.5}, {-200, -90, 0, 0.0},
        {9, -90, 0, 1.1},   {-60, -120, -20, 0.6}, {kNaN, -90, 0, 0.0}, {-kInf, -90, 0, 0.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(LevelHeight(c.level, c.minDb, c.maxDb), c.height, 1e-12) << c.level;
}

} // namespace
} // namespace ondavix
