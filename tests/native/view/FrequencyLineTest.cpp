#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "fakes/ViewHarness.h"
#include "base/OndavixError.h"
#include "scene/FrequencyLineMesh.h"
#include "view/ViewOptions.h"

namespace ondavix::fakes {
namespace {

bool Contains(const std::vector<std::string>& ops, const std::string& op) {
    return std::find(ops.begin(), ops.end(), op) != ops.end();
}

bool Flat(const std::vector<TColorVertex>& line) {
    return !line.empty() && std::all_of(line.begin(), line.end(), [](const TColorVertex& v) { return v.y == 0.0f; });
}

// The view's line buffer as frames fill it: frames that skip, fail or cannot reach the buffer.
class FrequencyLineTest : public ViewTest {
protected:
    // An initialised view fed by its event, which writes `level` everywhere and returns `result`.
    TTavorin& MakeEventView() {
        TTavorin& v = MakeView();
        v.SetAutomaticRendering(false);
        v.SetOnNeedFFTData([this](TTavorin&, float* data, std::int32_t count) {
            std::fill(data, data + count, level.load());
            return result.load();
        });
        EXPECT_TRUE(v.D3DInit());
        factory.log.ForgetCalls();
        return v;
    }
    std::atomic<float> level{16.0f};
    std::atomic<std::int32_t> result{1};
};

TEST_F(FrequencyLineTest, TheFirstLineIsBuiltByInitialisation) {
    MakeEventView();
    const RenderRecord record = Record();
    ASSERT_EQ(record.lastLine.size(), 2047u);
    EXPECT_FLOAT_EQ(record.lastLine[0].y, 1.5f); // 0.75 * 16^(1/4)
}

TEST_F(FrequencyLineTest, AFrameThatSkipsLeavesTheBufferAsItWas) {
    TTavorin& v = MakeEventView();
    const std::vector<TColorVertex> before = Record().lastLine;
    result = 0;
    level = 1.0f;

    v.Render();

    const RenderRecord record = Record();
    EXPECT_EQ(record.lineWrites, 0);
    EXPECT_EQ(std::memcmp(record.lastLine.data(), before.data(), before.size() * sizeof(TColorVertex)), 0);
    // The previous line is drawn again.
    EXPECT_TRUE(Contains(record.ops, "Draw(#2,LineStrip,2046,0)"));
}

TEST_F(FrequencyLineTest, AFrameThatGoesOnRewritesTheWholeBuffer) {
    TTavorin& v = MakeEventView();
    level = 1.0f;
    v.Render();
    const RenderRecord record = Record();
    EXPECT_EQ(record.lineWrites, 1);
    ASSERT_EQ(record.lastLine.size(), 2047u);
    EXPECT_FLOAT_EQ(record.lastLine.front().y, 0.75f);
    EXPECT_FLOAT_EQ(record.lastLine.back().y, 0.75f);
}

TEST_F(FrequencyLineTest, AFailedChannelFetchWritesAFlatLine) {
    bass = FakeBassApi(true, false, false);
    Bass().fill = 16.0f;
    Bass().channelData = {1u << 20}; // the first frame has data, the next fails
    Bass().channelDataDefault = kBassFailure;
    TTavorin& v = MakeView();
    v.SetAutomaticRendering(false);
    v.SetChannel(5);
    ASSERT_TRUE(v.D3DInit());
    ASSERT_FALSE(Flat(Record().lastLine));
    factory.log.ForgetCalls();

    v.Render();

    EXPECT_EQ(Record().lineWrites, 1);
    EXPECT_TRUE(Flat(Record().lastLine));
}

TEST_F(FrequencyLineTest, AFailedMapKeepsThePreviousLineSilently) {
    TTavorin& v = MakeEventView();
    const std::vector<TColorVertex> before = Record().lastLine;
    factory.log.failMap = true;
    level = 1.0f;

    EXPECT_NO_THROW(v.Render());

    const RenderRecord record = Record();
    EXPECT_TRUE(Contains(record.ops, "WriteFailed(#2)"));
    EXPECT_EQ(record.lineWrites, 0);
    EXPECT_EQ(std::memcmp(record.lastLine.data(), before.data(), before.size() * sizeof(TColorVertex)), 0);
    EXPECT_TRUE(Contains(record.ops, "Draw(#2,LineStrip,2046,0)"));
    EXPECT_EQ(record.presents, 1);
}

// The plain line is built straight into the mapped buffer; with history it is built in the kept
// block and copied. Either way the GPU gets the same line, and a failing vertex (a negative
// value) is reported or left out alike, also when the buffer cannot be mapped.
TEST_F(FrequencyLineTest, StraightIntoTheBufferOrThroughTheBlockTheLineAndItsErrorsAreTheSame) {
    struct Way {
        const char* name;
        int historyLines;
        bool failMap;
    };
    const Way ways[] = {{"straight into the buffer", 0, false}, {"through the kept block", 2, false},
                        {"buffer not mapped", 0, true}};
    for (const bool suppress : {false, true}) {
        std::vector<std::vector<TColorVertex>> lines;
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + (suppress ? ", errors suppressed" : ", errors reported"));
            TTavorin& v = MakeView();
            v.SetAutomaticRendering(false);
            v.SetOnNeedFFTData([](TTavorin&, float* data, std::int32_t count) {
                for (std::int32_t i = 0; i < count; ++i) data[i] = 0.001f * static_cast<float>(i % 97);
                data[700] = -1.0f; // vertex 699 fails
                return 1;
            });
            v.SetSuppressErrors(true); // the first line, built by initialisation, has the failing value too
            ASSERT_TRUE(v.D3DInit());
            ViewOptions options;
            options.historyLines = way.historyLines;
            v.SetOptions(options);
            v.SetSuppressErrors(suppress);
            factory.log.failMap = way.failMap;
            factory.log.ForgetCalls();

            if (!suppress) {
                EXPECT_THROW(v.Render(), OndavixError);
                continue;
            }
            EXPECT_NO_THROW(v.Render());
            const RenderRecord record = Record();
            EXPECT_EQ(record.lineWrites, way.failMap ? 0 : 1);
            if (!way.failMap) lines.push_back(record.lastLine);
        }
        if (suppress) {
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(std::memcmp(lines[0].data(), lines[1].data(), lines[0].size() * sizeof(TColorVertex)), 0)
                << "the line straight into the buffer differs from the one built in the block";
            // The failing vertex is left out: every later one moves up a place, and the last place
            // repeats the last vertex.
            EXPECT_EQ(lines[0][698].x, SpectrumXStep(2048) * 699.0f);
            EXPECT_EQ(lines[0][699].x, SpectrumXStep(2048) * 701.0f);
            EXPECT_EQ(std::memcmp(&lines[0][2045], &lines[0][2046], sizeof(TColorVertex)), 0);
        }
    }
}

TEST_F(FrequencyLineTest, ALineBufferThatCannotBeCreatedIsTriedAgainWhenErrorsAreSuppressed) {
    TTavorin& v = MakeEventView();
    v.SetSuppressErrors(true);
    v.SetBASSFFTFlag(0x80000005u);
    factory.log.failDynamicBuffer = true;

    v.Render();
    RenderRecord record = Record();
    ASSERT_EQ(record.draws.size(), 1u) << "no line to draw";
    EXPECT_EQ(record.presents, 1);

    factory.log.failDynamicBuffer = false;
    factory.log.ForgetCalls();
    v.Render();
    record = Record();
    EXPECT_TRUE(Contains(record.ops, "CreateDynamic(#3,4095)"));
    EXPECT_TRUE(Contains(record.ops, "Draw(#3,LineStrip,4094,0)"));
}

TEST_F(FrequencyLineTest, AfterAnFftSizeChangeTheNextFrameBuildsABufferOfTheNewSize) {
    TTavorin& v = MakeEventView();
    v.SetBASSFFTFlag(0x80000007u);
    EXPECT_EQ(Record().dynamicBuffersReleased, 1);

    v.Render();

    const RenderRecord record = Record();
    EXPECT_TRUE(Contains(record.ops, "CreateDynamic(#3,16383)"));
    EXPECT_TRUE(Contains(record.ops, "Draw(#3,LineStrip,16382,0)"));
}

// The view keeps its FFT block and vertex block from frame to frame: nothing of an earlier frame
// may show through, whatever the source writes and whatever size the frame has.
TEST_F(FrequencyLineTest, KeptBlocksShowNothingOfEarlierFrames) {
    TTavorin& v = MakeView();
    v.SetAutomaticRendering(false);
    v.SetSuppressErrors(true);
    std::atomic<std::int32_t> written{-1}; // values the source writes; -1: all
    std::atomic<float> fill{16.0f};
    std::atomic<std::int32_t> negativeAt{-1};
    v.SetOnNeedFFTData([&](TTavorin&, float* data, std::int32_t count) {
        std::fill(data, data + (written.load() < 0 ? count : std::min(count, written.load())), fill.load());
        if (negativeAt.load() >= 0 && negativeAt.load() < count) data[negativeAt.load()] = -1.0f;
        return 1;
    });
    ASSERT_TRUE(v.D3DInit());
    ASSERT_EQ(Record().lastLine.back().y, 1.5f);

    // A source that writes half the frame: the other half is silence, not the previous frame.
    written = 1024;
    fill = 1.0f;
    v.Render();
    std::vector<TColorVertex> line = Record().lastLine;
    ASSERT_EQ(line.size(), 2047u);
    EXPECT_EQ(line[1022].y, 0.75f);
    EXPECT_EQ(line[1023].y, 0.0f);
    EXPECT_EQ(line.back().y, 0.0f);

    // A failing vertex left out: the line closes up and ends on its last vertex, then the next
    // full frame rewrites every vertex.
    written = -1;
    negativeAt = 100;
    v.Render();
    line = Record().lastLine;
    EXPECT_EQ(line[99].x, static_cast<float>(101.0 * static_cast<double>(SpectrumXStep(2048))));
    EXPECT_EQ(std::memcmp(&line[2045], &line[2046], sizeof(TColorVertex)), 0);
    negativeAt = -1;
    fill = 16.0f;
    v.Render();
    line = Record().lastLine;
    EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](const TColorVertex& p) { return p.y == 1.5f; }));
    EXPECT_EQ(line.back().x, static_cast<float>(2047.0 * static_cast<double>(SpectrumXStep(2048))));

    // Larger, then smaller, then the first size again: each line whole at its own size.
    for (const std::uint32_t flag : {0x80000007u, 0x80000001u, 0x80000004u}) {
        v.SetBASSFFTFlag(flag);
        written = 10;
        v.Render();
        line = Record().lastLine;
        ASSERT_EQ(line.size(), std::size_t{v.FftSize()} - 1);
        EXPECT_EQ(line[8].y, 1.5f);
        EXPECT_TRUE(std::all_of(line.begin() + 9, line.end(), [](const TColorVertex& p) { return p.y == 0.0f; }));
        EXPECT_EQ(line.back().x, static_cast<float>((v.FftSize() - 1.0) * static_cast<double>(SpectrumXStep(v.FftSize()))));
    }
}

TEST_F(FrequencyLineTest, WithoutALineBufferAFrameThatSkipsDrawsNoLine) {
    TTavorin& v = MakeEventView();
    v.SetBASSFFTFlag(0x80000000u);
    result = 0;

    v.Render();

    const RenderRecord record = Record();
    ASSERT_EQ(record.draws.size(), 1u);
    EXPECT_EQ(record.draws[0].topology, Topology::LineList);
    EXPECT_EQ(record.presents, 1);
}

TEST_F(FrequencyLineTest, TheEventReceivesTheViewAndTheFrameSize) {
    TTavorin& v = MakeView();
    v.SetAutomaticRendering(false);
    TTavorin* sender = nullptr;
    std::int32_t count = 0;
    v.SetOnNeedFFTData([&](TTavorin& s, float*, std::int32_t n) {
        sender = &s;
        count = n;
        return 1;
    });
    v.SetBASSFFTFlag(0x80000001u);
    ASSERT_TRUE(v.D3DInit());
    EXPECT_EQ(sender, &v);
    EXPECT_EQ(count, 256);
}

} // namespace
} // namespace ondavix::fakes
