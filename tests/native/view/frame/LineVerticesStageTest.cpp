#include <gtest/gtest.h>

#include <string>

#include "base/OndavixError.h"

#include "StageBench.h"
#include "view/frame/LineVerticesStage.h"

namespace ondavix::fakes {
namespace {

// Values 1, 16 and 1/16 at bins 1 to 3: y = 0.75 * value^(1/4) gives 0.75, 1.5 and 0.375, and the
// yellow-red colour's green 1 - min(y, 1) gives 0.25, 0 and 0.625. Vertex v holds bin v + 1, at
// x = (v + 1) * 234.88.
const std::vector<float> kValues{0, 1, 16, 0.0625f, 0, 0, 0, 0};

void ExpectLine(std::span<const TColorVertex> line) {
    ASSERT_EQ(line.size(), 7u);
    const float ys[] = {0.75f, 1.5f, 0.375f};
    const float greens[] = {0.25f, 0.0f, 0.625f};
    for (int v = 0; v < 3; ++v) {
        EXPECT_FLOAT_EQ(line[v].x, (v + 1) * kXStep8) << v;
        EXPECT_FLOAT_EQ(line[v].y, ys[v]) << v;
        EXPECT_FLOAT_EQ(line[v].z, -0.01f) << v;
        EXPECT_FLOAT_EQ(line[v].r, 1.0f) << v;
        EXPECT_FLOAT_EQ(line[v].g, greens[v]) << v;
        EXPECT_FLOAT_EQ(line[v].b, 0.0f) << v;
    }
    EXPECT_FLOAT_EQ(line[6].x, 7 * kXStep8);
    EXPECT_FLOAT_EQ(line[6].y, 0.0f);
}

struct VerticesCase {
    const char* name;
    bool hasBuffer;
    bool logAxis;
    int historyLines;
    bool mapFails;
    bool intoBuffer;              // built straight into the line's buffer
    std::vector<std::string> ops; // what the renderer was asked
};

class LineVerticesStageTest : public ::testing::TestWithParam<VerticesCase> {};

TEST_P(LineVerticesStageTest, BuildsThePlainLineInItsBufferAndAnyOtherInTheBlock) {
    const VerticesCase& c = GetParam();
    StageBench bench;
    if (c.hasBuffer) bench.MakeLineBuffer(7);
    bench.log.failMap = c.mapFails;
    bench.values = kValues;
    bench.inputs.options.historyLines = c.historyLines;
    if (c.logAxis) bench.UseLogAxis();
    LineFrame frame = bench.Frame();

    EXPECT_EQ(bench.Run(LineVerticesStage(), frame), StageResult::Continue);
    EXPECT_EQ(frame.lineInBuffer, c.intoBuffer);
    EXPECT_EQ(bench.Ops(), c.ops);
    if (c.intoBuffer && !c.mapFails) {
        ExpectLine(bench.log.Read().lastLine);
    } else {
        ExpectLine(bench.vertices);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineVerticesStageTest,
    ::testing::Values(VerticesCase{"Plain", true, false, 0, false, true, {"Write(#1,7)"}},
                      // A failed map keeps the previous line; the line is built all the same.
                      VerticesCase{"PlainMapFailed", true, false, 0, true, true, {"WriteFailed(#1)"}},
                      VerticesCase{"NoBufferYet", false, false, 0, false, false, {}},
                      VerticesCase{"LogarithmicAxis", true, true, 0, false, false, {}},
                      VerticesCase{"History", true, false, 4, false, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A value that is no magnitude fails the frame with the line's error unless errors are suppressed;
// with errors suppressed its vertex is left out and the vertices after it move up.
TEST(LineVerticesStageErrors, AFailingVertexFailsTheFrameUnlessErrorsAreSuppressed) {
    struct Case {
        const char* name;
        std::vector<float> values;
        double amplitude;
    };
    const Case cases[] = {
        {"negative value", {0.0f, 1.0f, -1.0f, 16.0f}, 1.0},
        {"negative amplitude", {0.0f, 1.0f, 16.0f}, -1.0},
        {"height beyond float", {0.0f, 1.0f, 3e38f, 16.0f}, 1e120},
    };
    for (const Case& c : cases) {
        for (const bool suppress : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (suppress ? ", suppressed" : ""));
            StageBench bench;
            bench.inputs.amplitude = c.amplitude;
            bench.inputs.suppressErrors = suppress;
            bench.values = c.values;
            LineFrame frame = bench.Frame();
            std::string error;
            try {
                bench.Run(LineVerticesStage(), frame);
            } catch (const OndavixError& e) {
                error = e.what();
            }
            EXPECT_EQ(error, suppress ? "" : "Error: Exception: Create FFT vertexes");
            if (suppress && c.amplitude == 1.0) {
                // Value 3 (16: y 1.5) moves up into the failing value's slot, at its own x.
                EXPECT_FLOAT_EQ(bench.vertices[1].y, 1.5f);
                EXPECT_FLOAT_EQ(bench.vertices[1].x, 3 * 2048.0f / 4 * 0.9175f);
            }
        }
    }
}

} // namespace
} // namespace ondavix::fakes
