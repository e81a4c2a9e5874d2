/*
 * Checks how a finished block of vertices reaches the line's buffer: written into the one there
 * is, or put into a new one when there is none or its size differs. The bench's log gives the
 * renderer calls in order, and each case also states whether a buffer exists afterwards and which
 * error, if any, the stage threw.
 */
#include <gtest/gtest.h>

#include <string>

#include "StageBench.h"
#include "view/frame/LineUploadStage.h"

namespace ondavix::fakes {
namespace {

struct UploadCase {
    const char* name;
    bool lineInBuffer;
    bool hasBuffer;
    bool creationFails;
    bool suppressErrors;
    std::vector<std::string> ops;
    bool bufferAfter;
    std::string error; // empty: none
    // Counts only with hasBuffer; 7 is the block's own size, so by default the buffer fits.
    std::size_t bufferVertices = 7; // what the buffer there is was made for
};

class LineUploadStageTest : public ::testing::TestWithParam<UploadCase> {};

TEST_P(LineUploadStageTest, WritesTheBlockToTheLinesBufferOrMakesIt) {
    const UploadCase& c = GetParam();
    StageBench bench;
    // This buffer takes number 1 without showing up in the expected calls, so one made in its
    // place is number 2.
    if (c.hasBuffer) bench.MakeLineBuffer(c.bufferVertices);
    bench.log.failDynamicBuffer = c.creationFails;
    bench.inputs.suppressErrors = c.suppressErrors;
    // A mark to recognise the block by when it is read back from the log.
    bench.vertices[2].y = 0.5f;
    LineFrame frame = bench.Frame();
    // When set, the line was already built in the buffer, and the stage must ask nothing of the
    // renderer.
    frame.lineInBuffer = c.lineInBuffer;

    std::string error;
    try {
        EXPECT_EQ(bench.Run(LineUploadStage(), frame), StageResult::Continue);
    } catch (const OndavixError& e) {
        error = e.what();
    }
    // Stays empty when nothing was thrown, so a missing error fails here just as an unexpected one
    // does.
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(bench.Ops(), c.ops);
    EXPECT_EQ(bench.line != nullptr, c.bufferAfter);
    // The empty check must come first, as several cases expect no calls and have no ops[0].
    if (!c.ops.empty() && c.ops[0].starts_with("Write(")) {
        EXPECT_EQ(bench.log.Read().lastLine[2].y, 0.5f);
    }
}

constexpr const char* kNoBuffer = "Error: CreateBuffer() FFT vertexes.";

INSTANTIATE_TEST_SUITE_P(
    Uploads, LineUploadStageTest,
    ::testing::Values(UploadCase{"AlreadyInBuffer", true, true, false, false, {}, true, ""},
                      UploadCase{"Written", false, true, false, false, {"Write(#1,7)"}, true, ""},
                      UploadCase{"Made", false, false, false, false, {"CreateDynamic(#1,7)"}, true, ""},
                      UploadCase{"NotMadeFails", false, false, true, false, {}, false, kNoBuffer},
                      UploadCase{"NotMadeSuppressed", false, false, true, true, {}, false, ""},
                      // Bars that needed more than the line, or the line after such bars: the
                      // buffer is made anew for the block's 7 vertices.
                      UploadCase{"LargerMadeAnew", false, true, false, false, {"CreateDynamic(#2,7)"}, true, "", 20},
                      UploadCase{"SmallerMadeAnew", false, true, false, false, {"CreateDynamic(#2,7)"}, true, "", 3}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ondavix::fakes
