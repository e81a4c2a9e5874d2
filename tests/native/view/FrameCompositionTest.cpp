#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "fakes/ViewHarness.h"
#include "scene/GridMesh.h"
#include "scene/MatrixMath.h"

namespace ondavix::fakes {
namespace {

constexpr const char* kFrameError = "Error: Exception: Rendering frame.";

class FrameCompositionTest : public ViewTest {
protected:
    // An initialised view whose frame events note themselves in the renderer's call list.
    TTavorin& MakeFrameView() {
        TTavorin& v = MakeInitialisedView();
        v.SetBeforeD3DRender([this](TTavorin&) { Note("BeforeD3DRender"); });
        v.SetAfterD3DRender([this](TTavorin&) { Note("AfterD3DRender"); });
        factory.log.ForgetCalls();
        return v;
    }
    void Note(const char* what) {
        factory.log.Update([&](RenderRecord& r) { r.ops.push_back(what); });
    }
};

TEST_F(FrameCompositionTest, WithoutRendererRenderCallsNothing) {
    TTavorin& v = MakeView();
    int events = 0;
    v.SetBeforeD3DRender([&](TTavorin&) { ++events; });
    v.SetAfterD3DRender([&](TTavorin&) { ++events; });

    v.Render();
    v.SetAutomaticRendering(false);
    ASSERT_TRUE(v.D3DInit());
    v.D3DFree();
    factory.log.ForgetCalls();
    v.Render();

    EXPECT_EQ(events, 0);
    EXPECT_TRUE(Record().ops.empty());
}

TEST_F(FrameCompositionTest, OneFrameClearsDrawsGridThenLineAndPresents) {
    TTavorin& v = MakeFrameView();
    v.Render();
    // Buffer #1 is the grid, #2 the line, both built by D3DInit. The line is written first: a view
    // resting on a still line learns from it that there is nothing to draw.
    const std::vector<std::string> expected{
        "BeforeD3DRender", "Write(#2,2047)", "Clear",   "SetMatrices", "Draw(#1,LineList,26,0)",
        "SetMatrices",     "Draw(#2,LineStrip,2046,0)", "Present",     "AfterD3DRender"};
    EXPECT_EQ(Record().ops, expected);
}

// Views may share one device: a frame's drawing lies within one pass of its renderer, while its
// source is read before the pass and its Present made after it (a host's callback, or a Present
// waiting for the display, must not hold up the other views). Each case draws other buffers.
struct PassCase {
    const char* name;
    void (*configure)(ViewOptions&);
};

class FramePassTest : public ViewTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(FramePassTest, DrawsWithinOnePassAndReadsAndPresentsOutsideIt) {
    TTavorin& v = MakeInitialisedView();
    int fetches = 0;
    int fetchesInPass = 0;
    v.SetOnNeedFFTData([&](TTavorin&, float* data, std::int32_t count) {
        ++fetches;
        if (factory.log.openPasses.load() > 0) ++fetchesInPass;
        for (std::int32_t i = 0; i < count; ++i) data[i] = 0.01f * static_cast<float>((i + fetches) % 50);
        return 1;
    });
    ViewOptions options = v.Options();
    GetParam().configure(options);
    v.SetOptions(options);
    factory.log.ForgetCalls();

    constexpr int kFrames = 3;
    for (int frame = 0; frame < kFrames; ++frame) v.Render();

    const RenderRecord r = Record();
    EXPECT_EQ(r.presents, kFrames);
    EXPECT_EQ(r.passes, kFrames) << "one pass a frame";
    EXPECT_FALSE(r.draws.empty());
    EXPECT_EQ(r.drawsOutsidePass, 0);
    EXPECT_EQ(r.presentsInsidePass, 0);
    EXPECT_EQ(r.unbalancedPassEnds, 0);
    EXPECT_EQ(factory.log.openPasses.load(), 0);
    EXPECT_EQ(fetches, kFrames);
    EXPECT_EQ(fetchesInPass, 0) << "the source was read holding the device";
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, FramePassTest,
    ::testing::Values(PassCase{"Line", [](ViewOptions&) {}},
                      PassCase{"HistoryPeaksAndSmoothing",
                               [](ViewOptions& o) {
                                   o.historyLines = 8;
                                   o.peakHold = true;
                                   o.attackMs = 20.0;
                                   o.releaseMs = 200.0;
                               }},
                      PassCase{"WeightedBandsInDecibels",
                               [](ViewOptions& o) {
                                   o.amplitudeScale = AmplitudeScale::Decibels;
                                   o.weighting = Weighting::A;
                                   o.bandsPerOctave = 3;
                                   o.historyLines = 4;
                               }},
                      PassCase{"VSync", [](ViewOptions& o) { o.vsync = true; }}),
    [](const auto& info) { return std::string(info.param.name); });

// Which grid initialisation builds, and that frames draw it whatever ShowGridLines says. The
// expected vertices are the grid's numbers for its second level line (vertices 2 and 3): the
// plain grid's runs to x 1879.38 in grey 0.12; the gradient grid's to x 1717.2 (1.8 x 954), from
// the grid colour at its start to the background colour at its end.
struct GridCase {
    const char* name;
    bool gradient, showGridLines;
    float lineEndX;
    TFourSingleArray start, end; // colours of vertices 2 and 3
};

class GridChoiceTest : public ViewTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridChoiceTest, InitialisationBuildsTheChosenGridAndEveryFrameDrawsIt) {
    const GridCase& c = GetParam();
    TTavorin& v = MakeView();
    v.SetAutomaticRendering(false);
    v.SetGradientGrid(c.gradient);
    v.SetShowGridLines(c.showGridLines);
    v.SetGridColor(0xFF00FF00u);         // opaque green
    v.SetSpectrumBackColor(0x800000FFu); // half-transparent blue
    ASSERT_TRUE(v.D3DInit());
    factory.log.ForgetCalls();

    v.Render();

    const RenderRecord record = Record();
    ASSERT_EQ(record.lastGrid.size(), 26u);
    EXPECT_EQ(record.lastGrid[3].x, c.lineEndX);
    const auto expectColour = [](const TColorVertex& got, const TFourSingleArray& expected, const char* which) {
        EXPECT_EQ(got.r, expected.r) << which;
        EXPECT_EQ(got.g, expected.g) << which;
        EXPECT_EQ(got.b, expected.b) << which;
        EXPECT_EQ(got.a, expected.a) << which;
    };
    expectColour(record.lastGrid[2], c.start, "start of the line");
    expectColour(record.lastGrid[3], c.end, "end of the line");
    ASSERT_FALSE(record.draws.empty());
    EXPECT_EQ(record.draws[0].buffer, 1);
    EXPECT_EQ(record.draws[0].topology, Topology::LineList);
    EXPECT_EQ(record.draws[0].count, 26u);
}

constexpr TFourSingleArray kGrey{0.12f, 0.12f, 0.12f, 1.0f};
constexpr TFourSingleArray kGreen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr TFourSingleArray kHalfBlue{0.0f, 0.0f, 1.0f, 128.0f / 255.0f};

INSTANTIATE_TEST_SUITE_P(
    Grids, GridChoiceTest,
    ::testing::Values(GridCase{"Plain", false, true, 1879.38f, kGrey, kGrey},
                      GridCase{"PlainWithoutGridLines", false, false, 1879.38f, kGrey, kGrey},
                      GridCase{"Gradient", true, true, 1717.2f, kGreen, kHalfBlue},
                      GridCase{"GradientWithoutGridLines", true, false, 1717.2f, kGreen, kHalfBlue}),
    [](const auto& info) { return std::string(info.param.name); });

struct ClearCase {
    std::uint32_t argb;
    TFourSingleArray expected;
};

class ClearColourTest : public FrameCompositionTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(ClearColourTest, ClearsToTheBackgroundColour) {
    TTavorin& v = MakeFrameView();
    v.SetSpectrumBackColor(GetParam().argb);
    v.Render();
    const RenderRecord record = Record();
    ASSERT_EQ(record.clears.size(), 1u);
    const TFourSingleArray& got = record.clears[0];
    const TFourSingleArray& want = GetParam().expected;
    EXPECT_FLOAT_EQ(got.r, want.r);
    EXPECT_FLOAT_EQ(got.g, want.g);
    EXPECT_FLOAT_EQ(got.b, want.b);
    EXPECT_FLOAT_EQ(got.a, want.a);
}

INSTANTIATE_TEST_SUITE_P(Colours, ClearColourTest,
                         ::testing::Values(ClearCase{0xFF000000u, {0.0f, 0.0f, 0.0f, 1.0f}},
                                           ClearCase{0x80FF8000u, {1.0f, 128.0f / 255.0f, 0.0f, 128.0f / 255.0f}},
                                           ClearCase{0x00000000u, {0.0f, 0.0f, 0.0f, 0.0f}}));

struct RangeCase {
    double zoom, scroll;
    std::uint32_t count, start;
};

class VisibleRangeDrawTest : public FrameCompositionTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(VisibleRangeDrawTest, DrawsThePartThatZoomAndScrollSelect) {
    TTavorin& v = MakeFrameView();
    v.SetGFXZoom(GetParam().zoom);
    v.SetGFXScroll(GetParam().scroll);
    v.Render();
    const RenderRecord record = Record();
    ASSERT_EQ(record.draws.size(), 2u);
    EXPECT_EQ(record.draws[0].topology, Topology::LineList);
    EXPECT_EQ(record.draws[0].count, 26u);
    EXPECT_EQ(record.draws[0].start, 0u);
    EXPECT_EQ(record.draws[1].topology, Topology::LineStrip);
    EXPECT_EQ(record.draws[1].count, GetParam().count);
    EXPECT_EQ(record.draws[1].start, GetParam().start);
}

INSTANTIATE_TEST_SUITE_P(Ranges, VisibleRangeDrawTest,
                         ::testing::Values(RangeCase{1.0, 0.0, 2046, 0}, RangeCase{2.0, 0.5, 1023, 512},
                                           RangeCase{3.0, 1.0, 680, 1366}));

TEST_F(FrameCompositionTest, PassesGridAndSpectrumTransforms) {
    TTavorin& v = MakeFrameView();
    v.SetGFXZoom(2.0);
    v.SetGFXScroll(1.0);
    v.Render();
    const RenderRecord record = Record();
    ASSERT_EQ(record.matrices.size(), 2u);

    const MatricesCall& grid = record.matrices[0];
    EXPECT_EQ(std::bit_cast<std::uint32_t>(grid.model.m[0][0]), 0x3BD184C2u); // 0.006394
    EXPECT_EQ(std::bit_cast<std::uint32_t>(grid.model.m[1][1]), 0x4134CCCDu); // 11.3
    EXPECT_FLOAT_EQ(grid.view.m[3][0], -5.99712f);
    EXPECT_FLOAT_EQ(grid.view.m[3][2], 15.0f);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(grid.projection.m[2][2]), 0x3F8000A8u);

    const MatricesCall& line = record.matrices[1];
    EXPECT_NEAR(line.model.m[0][0], 0.012788, 1e-7);
    EXPECT_EQ(line.model.m[1][1], grid.model.m[1][1]);
    // Scrolled to the high end, the camera follows the stretched line: its last drawn vertex (1.3
    // units short of the band's edge, 2.6 at zoom 2) lands where the grid's right edge does, within
    // 0.005 of the picture's half width.
    ASSERT_EQ(record.draws.size(), 2u);
    const std::size_t lastDrawn = record.draws[1].start + record.draws[1].count - 1;
    ASSERT_LT(lastDrawn, record.lastLine.size());
    const TColorVertex& end = record.lastLine[lastDrawn];
    const Vector4 lineEnd = TransformPoint(Vector4{end.x, 0, 0, 1},
                                           Multiply(Multiply(line.model, line.view), line.projection));
    const auto gridVertices = PlainGridVertices();
    const Vector4 gridEnd = TransformPoint(Vector4{gridVertices[1].x, 0, 0, 1},
                                           Multiply(Multiply(grid.model, grid.view), grid.projection));
    EXPECT_NEAR(lineEnd.x / lineEnd.w, gridEnd.x / gridEnd.w, 0.005);
    EXPECT_EQ(std::memcmp(&line.projection, &grid.projection, sizeof(Matrix4)), 0);
    // The world matrix left behind is the line's.
    EXPECT_EQ(std::memcmp(&v.WorldMatrix(), &line.model, sizeof(Matrix4)), 0);
}

TEST_F(FrameCompositionTest, AtZoomTwoWithoutScrollTheCameraStays) {
    TTavorin& v = MakeFrameView();
    v.SetGFXZoom(2.0);
    v.Render();
    const RenderRecord record = Record();
    ASSERT_EQ(record.matrices.size(), 2u);
    EXPECT_NEAR(record.matrices[1].model.m[0][0], 0.012788, 1e-7);
    EXPECT_FLOAT_EQ(record.matrices[1].view.m[3][0], -5.99712f);
}

// Failures inside the frame, and what the frame leaves behind.
struct FrameFailureCase {
    const char* name;
    void (*arrange)(TTavorin& view, RenderLog& log);
    bool presented;           // the failure comes after Present
    bool presentedSuppressed; // with SuppressErrors: the fetch and the line buffer fail silently
};

class FrameFailureTest : public FrameCompositionTest, public ::testing::WithParamInterface<FrameFailureCase> {};

TEST_P(FrameFailureTest, BecomesTheFrameErrorAndFreesTheLock) {
    TTavorin& v = MakeFrameView();
    GetParam().arrange(v, factory.log);
    factory.log.ForgetCalls();

    try {
        v.Render();
        FAIL() << "Render did not fail";
    } catch (const OndavixError& e) {
        EXPECT_STREQ(e.what(), kFrameError);
    }
    EXPECT_EQ(Record().presents, GetParam().presented ? 1 : 0);
    EXPECT_EQ(factory.log.openPasses.load(), 0) << "the failed frame still holds the device other views share";
    EXPECT_EQ(Record().unbalancedPassEnds, 0);

    TTavorin* viewPtr = &v;
    const bool finished = FinishesWithin([viewPtr] { viewPtr->SetBASSFFTFlag(0x80000003u); });
    if (!finished) AbandonView();
    EXPECT_TRUE(finished) << "render lock still held after the failed frame";
}

TEST_P(FrameFailureTest, WithSuppressErrorsFailsSilently) {
    TTavorin& v = MakeFrameView();
    v.SetSuppressErrors(true);
    GetParam().arrange(v, factory.log);
    factory.log.ForgetCalls();

    EXPECT_NO_THROW(v.Render());
    EXPECT_EQ(Record().presents, GetParam().presentedSuppressed ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FrameFailureTest,
    ::testing::Values(
        FrameFailureCase{"AfterD3DRenderThrows",
                         [](TTavorin& v, RenderLog&) {
                             v.SetAfterD3DRender([](TTavorin&) { throw std::runtime_error("host failed"); });
                         },
                         true, true},
        FrameFailureCase{"DrawThrows", [](TTavorin&, RenderLog& log) { log.throwOnDraw = true; }, false, false},
        FrameFailureCase{"FrameEventThrows",
                         [](TTavorin& v, RenderLog&) {
                             v.SetOnNeedFFTData([](TTavorin&, float*, std::int32_t) -> std::int32_t {
                                 throw std::runtime_error("no data");
                             });
                         },
                         false, true},
        FrameFailureCase{"NegativeFrameValue",
                         [](TTavorin& v, RenderLog&) {
                             v.SetOnNeedFFTData([](TTavorin&, float* data, std::int32_t) {
                                 data[7] = -1.0f;
                                 return 1;
                             });
                         },
                         false, true},
        FrameFailureCase{"LineBufferCannotBeCreated",
                         [](TTavorin& v, RenderLog& log) {
                             v.SetBASSFFTFlag(0x80000005u); // drops the line buffer
                             log.failDynamicBuffer = true;
                         },
                         false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameCompositionTest, ABeforeD3DRenderFailurePassesUnchangedAndFreesTheLock) {
    TTavorin& v = MakeFrameView();
    v.SetBeforeD3DRender([](TTavorin&) { throw std::runtime_error("host before failed"); });
    v.SetSuppressErrors(true); // the frame guard does not cover it, suppressed or not

    try {
        v.Render();
        FAIL() << "Render did not fail";
    } catch (const OndavixError&) {
        FAIL() << "the handler's failure was replaced";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "host before failed");
    }
    EXPECT_TRUE(Record().ops.empty());

    TTavorin* viewPtr = &v;
    const bool finished = FinishesWithin([viewPtr] { viewPtr->SetBASSFFTFlag(0x80000003u); });
    if (!finished) AbandonView();
    EXPECT_TRUE(finished) << "render lock still held after the failed handler";
}

TEST_F(FrameCompositionTest, AFrameHandlerCannotReleaseTheRendererUnderItsFrame) {
    TTavorin& v = MakeFrameView();
    std::string error;
    v.SetBeforeD3DRender([&](TTavorin& sender) {
        try {
            sender.D3DFree();
        } catch (const OndavixError& e) {
            error = e.what();
        }
    });

    v.Render();

    EXPECT_EQ(error.rfind("Error: ", 0), 0u) << error;
    EXPECT_NE(v.Renderer(), nullptr);
    EXPECT_EQ(Record().renderersAlive, 1);
    EXPECT_EQ(Record().presents, 1);
}

TEST_F(FrameCompositionTest, FrameHandlersMayUseLockingOperationsOfTheirView) {
    TTavorin& v = MakeFrameView();
    v.SetAfterD3DRender([](TTavorin& sender) { sender.SetBASSFFTFlag(0x80000002u); });
    TTavorin* viewPtr = &v;
    const bool finished = FinishesWithin([viewPtr] { viewPtr->Render(); });
    if (!finished) AbandonView();
    ASSERT_TRUE(finished) << "the render lock is not re-entrant";
    EXPECT_EQ(v.FftSize(), 512u);
}

} // namespace
} // namespace ondavix::fakes
