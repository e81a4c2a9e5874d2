#include <gtest/gtest.h>

#include <cstdint>

#include "scene/ArgbColor.h"

namespace ondavix {
namespace {

struct ArgbCase {
    std::uint32_t argb;
    TFourSingleArray expected;
};

TEST(ArgbToFloats, SplitsChannelsAndScalesToUnitRange) {
    const ArgbCase cases[] = {
        {0x00000000u, {0.0f, 0.0f, 0.0f, 0.0f}},
        {0xFF000000u, {0.0f, 0.0f, 0.0f, 1.0f}},      // opaque black
        {0x33333333u, {0.2f, 0.2f, 0.2f, 0.2f}},      // default grid colour
        {0x80FF8000u, {1.0f, 0.5019608f, 0.0f, 0.5019608f}},
        {0xFF00FF00u, {0.0f, 1.0f, 0.0f, 1.0f}},
        {0x01020304u, {2.0f / 255.0f, 3.0f / 255.0f, 4.0f / 255.0f, 1.0f / 255.0f}}, // channel order
    };
    for (const ArgbCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.argb);
        const TFourSingleArray got = ArgbToFloats(c.argb);
        EXPECT_EQ(got.r, c.expected.r);
        EXPECT_EQ(got.g, c.expected.g);
        EXPECT_EQ(got.b, c.expected.b);
        EXPECT_EQ(got.a, c.expected.a);
    }
}

} // namespace
} // namespace ondavix
