#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "FloatBits.h"
#include "scene/FrequencyLineMesh.h"

namespace ondavix {
namespace {

using testing::Bits;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Builds the line for values (index 0 is never drawn) into exactly values.size() - 1 slots.
struct Line {
    std::vector<TColorVertex> vertices;
    std::size_t written;
    std::optional<std::size_t> firstFailing;
};

Line Build(const std::vector<float>& values, double amplitude, std::uint8_t scheme) {
    Line line{std::vector<TColorVertex>(values.empty() ? 0 : values.size() - 1), 0, std::nullopt};
    const SpectrumLineBuild built = BuildSpectrumVertices(values, amplitude, scheme, line.vertices);
    line.written = built.written;
    line.firstFailing = built.firstFailing;
    return line;
}

bool SameVertex(const TColorVertex& a, const TColorVertex& b) {
    return Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y) && Bits(a.z) == Bits(b.z) && Bits(a.r) == Bits(b.r) &&
           Bits(a.g) == Bits(b.g) && Bits(a.b) == Bits(b.b) && Bits(a.a) == Bits(b.a);
}

TEST(SpectrumXStep, KeepsTheLineNearlyTheSameWidthAtEverySize) {
    EXPECT_EQ(Bits(SpectrumXStep(2048)), 0x3F6AE148u); // 0.9175
    EXPECT_EQ(SpectrumXStep(128), 16.0f * SpectrumXStep(2048));
    EXPECT_NEAR(SpectrumXStep(128), 14.68f, 1e-5f);
    EXPECT_NEAR(127.0f * SpectrumXStep(128), 1864.4f, 0.05f);
    EXPECT_NEAR(2047.0f * SpectrumXStep(2048), 1878.1f, 0.05f);
    EXPECT_EQ(SpectrumXStep(0), 0.0f);
}

TEST(BuildSpectrumVertices, WritesOneVertexPerValueAfterTheFirst) {
    for (const std::uint32_t size : {128u, 2048u, 16384u}) {
        SCOPED_TRACE(size);
        const Line line = Build(std::vector<float>(size, 0.0f), 1.0, kSpectrumYellowRed);
        ASSERT_EQ(line.written, size - 1);
        const float step = SpectrumXStep(size);
        for (std::size_t i = 0; i < line.written; i += 97) {
            EXPECT_EQ(line.vertices[i].x, static_cast<float>(static_cast<double>(i + 1) * step));
            EXPECT_EQ(Bits(line.vertices[i].z), 0xBC23D70Au); // -0.01
        }
        EXPECT_EQ(line.vertices.size() * sizeof(TColorVertex), (size - 1) * 28u);
    }
}

struct HeightCase {
    float value;
    double amplitude;
    float y;
};

TEST(BuildSpectrumVertices, HeightIsFourthRootOfValueAndAmplitude) {
    const HeightCase cases[] = {
        {0.0f, 1.0, 0.0f}, {1.0f, 1.0, 0.75f}, {16.0f, 1.0, 1.5f},
        {1.0f, 16.0, 1.5f}, {16.0f, 16.0, 3.0f}, {81.0f, 0.0, 0.0f},
    };
    for (const HeightCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << " at " << c.amplitude);
        const Line line = Build({123.0f, c.value}, c.amplitude, kSpectrumYellowRed);
        ASSERT_EQ(line.written, 1u);
        EXPECT_EQ(line.vertices[0].y, c.y);
    }
}

struct ColorCase {
    std::uint8_t scheme;
    float value; // at amplitude 1: 0 -> y 0, 1 -> y 0.75, 16 -> y 1.5
    TFourSingleArray color;
};

TEST(BuildSpectrumVertices, ColorsFollowTheScheme) {
    const ColorCase cases[] = {
        {kSpectrumYellowRed, 0.0f, {1.0f, 1.0f, 0.0f, 1.0f}},   // silence is yellow
        {kSpectrumYellowRed, 1.0f, {1.0f, 0.25f, 0.0f, 1.0f}},
        {kSpectrumYellowRed, 16.0f, {1.0f, 0.0f, 0.0f, 1.0f}},  // y >= 1 is red
        {kSpectrumBlueRed, 0.0f, {0.0f, 0.0f, 1.0f, 1.0f}},     // silence is blue
        {kSpectrumBlueRed, 1.0f, {0.75f, 0.0f, 1.0f, 1.0f}},
        {kSpectrumBlueRed, 16.0f, {1.5f, 0.0f, 1.0f, 1.0f}},    // red share not clamped
    };
    for (const ColorCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << int{c.scheme} << " value " << c.value);
        const Line line = Build({0.0f, c.value}, 1.0, c.scheme);
        ASSERT_EQ(line.written, 1u);
        EXPECT_EQ(line.vertices[0].r, c.color.r);
        EXPECT_EQ(line.vertices[0].g, c.color.g);
        EXPECT_EQ(line.vertices[0].b, c.color.b);
        EXPECT_EQ(line.vertices[0].a, c.color.a);
    }
}

struct FailureCase {
    const char* name;
    std::vector<float> values;
    double amplitude;
    std::size_t firstFailing; // the value whose vertex fails first
};

const FailureCase kFailures[] = {
    {"negative value", {0.0f, 1.0f, -1.0f, 16.0f}, 1.0, 2},
    {"negative amplitude", {0.0f, 1.0f, 16.0f}, -1.0, 1},
    {"height beyond float", {0.0f, 1.0f, 3e38f, 16.0f}, 1e120, 2},
};

// Whether a failing vertex fails the frame is the view's to say (LineVerticesStage); the line says
// which value failed first.
TEST(BuildSpectrumVertices, FailingVertexIsReportedByItsValue) {
    for (const FailureCase& c : kFailures) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Build(c.values, c.amplitude, kSpectrumYellowRed).firstFailing, c.firstFailing);
    }
    EXPECT_EQ(Build({0.0f, 1.0f, 16.0f}, 1.0, kSpectrumYellowRed).firstFailing, std::nullopt);
    EXPECT_EQ(Build({0.0f, kNaN, kInf}, 1.0, kSpectrumYellowRed).firstFailing, std::nullopt) << "no failure";
}

TEST(BuildSpectrumVertices, FailuresCloseTheGapAndRepeatTheLastVertex) {
    // Value 2 fails: vertex for value 3 moves up into its slot, the last slot repeats it.
    const Line line = Build({0.0f, 1.0f, -1.0f, 16.0f}, 1.0, kSpectrumYellowRed);
    ASSERT_EQ(line.written, 2u);
    EXPECT_EQ(line.vertices[0].y, 0.75f);
    EXPECT_EQ(line.vertices[1].y, 1.5f);
    EXPECT_EQ(line.vertices[1].x, 3.0f * SpectrumXStep(4));
    EXPECT_TRUE(SameVertex(line.vertices[2], line.vertices[1]));

    const Line overflow = Build({0.0f, 1.0f, 3e38f, 16.0f}, 1e120, kSpectrumYellowRed);
    EXPECT_EQ(overflow.written, 2u);

    // Every vertex fails: nothing written, the slots are zero.
    const Line none = Build({5.0f, 1.0f, 16.0f}, -1.0, kSpectrumBlueRed);
    EXPECT_EQ(none.written, 0u);
    for (const TColorVertex& v : none.vertices) {
        EXPECT_TRUE(SameVertex(v, TColorVertex{}));
    }
}

TEST(BuildSpectrumVertices, NonFiniteValuesPassThroughWithoutFailing) {
    const Line yellow = Build({0.0f, kNaN, kInf}, 1.0, kSpectrumYellowRed);
    ASSERT_EQ(yellow.written, 2u);
    EXPECT_TRUE(std::isnan(yellow.vertices[0].y));
    EXPECT_EQ(yellow.vertices[0].g, 0.0f); // NaN height is drawn red
    EXPECT_EQ(yellow.vertices[1].y, kInf);
    EXPECT_EQ(yellow.vertices[1].g, 0.0f);

    const Line blue = Build({0.0f, kNaN}, 1.0, kSpectrumBlueRed);
    ASSERT_EQ(blue.written, 1u);
    EXPECT_TRUE(std::isnan(blue.vertices[0].r));
    EXPECT_EQ(blue.vertices[0].b, 1.0f);
}

TEST(BuildSpectrumVertices, UnknownSchemeComputesNoVertex) {
    const Line line = Build({0.0f, 1.0f, 16.0f}, 1.0, 2);
    EXPECT_EQ(line.written, 0u);
    for (const TColorVertex& v : line.vertices) {
        EXPECT_TRUE(SameVertex(v, TColorVertex{}));
    }
}

TEST(BuildSpectrumVertices, NeverWritesBeyondTheOutputSpan) {
    const std::vector<float> values{0.0f, 1.0f, 16.0f, 81.0f};
    std::vector<TColorVertex> storage(4, TColorVertex{9, 9, 9, 9, 9, 9, 9});
    const std::span<TColorVertex> two(storage.data(), 2);
    EXPECT_EQ(BuildSpectrumVertices(values, 1.0, kSpectrumYellowRed, two).written, 2u);
    EXPECT_EQ(storage[1].y, 1.5f);
    EXPECT_EQ(storage[2].x, 9.0f);

    EXPECT_EQ(BuildSpectrumVertices({}, 1.0, kSpectrumYellowRed, two).written, 0u);
    EXPECT_TRUE(SameVertex(storage[0], TColorVertex{}));
}

} // namespace
} // namespace ondavix
