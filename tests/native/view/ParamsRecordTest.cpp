#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fakes/ViewHarness.h"
#include "library/ParamsRecord.h"

namespace ondavix::fakes {
namespace {

constexpr const char* kFlagError = "Error: BASSFFTFlag value must be a valid BASS FFT size flag.";

std::int32_t ONDAVIX_CALL NoFrames(t_Tavorin_Display, float*, std::int32_t) { return 0; }

bool AllZero(const t_Tavorin_Params& params) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&params);
    for (std::size_t i = 0; i < sizeof params; ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

class ParamsRecordTest : public ViewTest {
protected:
    // The record as an initialised view reports it.
    t_Tavorin_Params Read(const TTavorin& v) {
        t_Tavorin_Params params;
        FillParams(v, params);
        return params;
    }
};

TEST_F(ParamsRecordTest, AViewWithoutRendererFailsWithAnAllZeroRecord) {
    TTavorin& v = MakeView();
    t_Tavorin_Params params;
    std::memset(&params, 0xAB, sizeof params);
    EXPECT_THROW(FillParams(v, params), OndavixError);
    EXPECT_TRUE(AllZero(params));
}

TEST_F(ParamsRecordTest, AFreshViewReportsItsDefaults) {
    TTavorin& v = MakeInitialisedView();
    const t_Tavorin_Params p = Read(v);
    EXPECT_EQ(p.Device, v.Renderer()->Device());
    EXPECT_EQ(p.DeviceContext, v.Renderer()->DeviceContext());
    EXPECT_NE(p.Device, nullptr);
    EXPECT_EQ(p.GFXZoom, 1.0);
    EXPECT_EQ(p.GFXScroll, 0.0);
    EXPECT_EQ(p.GFXAmplitude, 1.0);
    EXPECT_EQ(p.ShowText, -1);
    EXPECT_EQ(p.FontSize, 8);
    EXPECT_EQ(p.FontColor, 0x00FFFFFFu);
    EXPECT_EQ(p.ShowGridLines, -1);
    EXPECT_EQ(p.GradientGrid, 0);
    EXPECT_EQ(p.SpectrumBackColor, 0u);
    EXPECT_EQ(p.CustomSampleRate, 0);
    EXPECT_EQ(p.OnNeedFFTData, nullptr);
    EXPECT_EQ(p.PanelColor, 0u);
    EXPECT_EQ(p.BackgroundColorText, 0u);
    EXPECT_EQ(p.GridColor, 0x33333333u);
    EXPECT_EQ(p.SpectrumColor, 0u);
    EXPECT_EQ(p.BorderStyle, 0);
    EXPECT_EQ(p.BASSFFTFlag, 0x80000004u);
}

TEST_F(ParamsRecordTest, ApplyingTheRecordReadChangesNothing) {
    TTavorin& v = MakeInitialisedView();
    const t_Tavorin_Params before = Read(v);
    ApplyParams(v, before);
    const t_Tavorin_Params after = Read(v);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(Record().dynamicBuffersReleased, 0);
}

// A record that moves the captions lays them out once: eleven texts (six frequencies, five
// levels), not eleven after each of zoom, scroll and amplitude; a rate or FFT size that changes
// with them lays them out once more.
TEST_F(ParamsRecordTest, ARecordLaysTheCaptionsOutOnce) {
    struct Case {
        const char* name;
        std::int32_t rate;
        std::uint32_t flag;
        int layouts;
    };
    for (const Case& c : {Case{"view window", 0, 0x80000004u, 1}, Case{"with a new rate", 44100, 0x80000004u, 2},
                          Case{"with a new rate and FFT size", 22050, 0x80000006u, 2}}) {
        SCOPED_TRACE(c.name);
        TTavorin& v = MakeInitialisedView();
        t_Tavorin_Params p = Read(v);
        p.GFXZoom = 2.0;
        p.GFXScroll = 0.5;
        p.GFXAmplitude = 3.0;
        p.CustomSampleRate = c.rate;
        p.BASSFFTFlag = c.flag;
        const int textsBefore = windows->counters.setLabelText;
        ApplyParams(v, p);
        EXPECT_EQ(windows->counters.setLabelText - textsBefore, c.layouts * kLabelCount);
    }
}

TEST_F(ParamsRecordTest, EveryFieldIsAppliedAndReadBack) {
    TTavorin& v = MakeInitialisedView();
    t_Tavorin_Params p = Read(v);
    p.GFXZoom = 2.0;
    p.GFXScroll = 0.5;
    p.GFXAmplitude = 3.0;
    p.ShowText = 1;
    p.FontSize = 12;
    p.FontColor = 0x000000FF;
    p.ShowGridLines = 0;
    p.GradientGrid = 5;
    p.SpectrumBackColor = 0xFF102030;
    p.CustomSampleRate = 44100;
    p.OnNeedFFTData = NoFrames;
    p.PanelColor = 0x00010203;
    p.BackgroundColorText = 0x00040506;
    p.GridColor = 0x80706050;
    p.SpectrumColor = 0x101;
    p.BorderStyle = 1;
    p.BASSFFTFlag = 0x80000002;

    ApplyParams(v, p);
    const t_Tavorin_Params q = Read(v);

    EXPECT_EQ(q.GFXZoom, 2.0);
    EXPECT_EQ(q.GFXScroll, 0.5);
    EXPECT_EQ(q.GFXAmplitude, 3.0);
    EXPECT_EQ(q.ShowText, -1); // booleans come back as -1
    EXPECT_EQ(q.FontSize, 12);
    EXPECT_EQ(q.FontColor, 0x000000FFu);
    EXPECT_EQ(q.ShowGridLines, 0);
    EXPECT_EQ(q.GradientGrid, -1);
    EXPECT_EQ(q.SpectrumBackColor, 0xFF102030u);
    EXPECT_EQ(q.CustomSampleRate, 44100);
    EXPECT_EQ(q.OnNeedFFTData, &NoFrames);
    EXPECT_EQ(q.PanelColor, 0x00010203u);
    EXPECT_EQ(q.BackgroundColorText, 0x00040506u);
    EXPECT_EQ(q.GridColor, 0x80706050u);
    EXPECT_EQ(q.SpectrumColor, 1u); // only the low 8 bits are kept
    EXPECT_EQ(q.BorderStyle, 1);
    EXPECT_EQ(q.BASSFFTFlag, 0x80000002u);
    EXPECT_EQ(v.FftSize(), 512u);
    // Zoom, scroll and rate reached the captions at once.
    EXPECT_EQ(windows->labels[FreqLabel(0)].text, "16.5 KHz");

    p.OnNeedFFTData = nullptr;
    ApplyParams(v, p);
    EXPECT_EQ(v.CallbackOnNeedFFTData(), nullptr);
}

TEST_F(ParamsRecordTest, InExponentialModeTheAmplitudeIsStoredSquared) {
    TTavorin& v = MakeInitialisedView();
    v.SetGFXAmplitudeMode(TTavAmplitudeMode::tavamExponential);
    t_Tavorin_Params p = Read(v);
    p.GFXAmplitude = 3.0;
    ApplyParams(v, p);
    EXPECT_EQ(v.StoredAmplitude(), 9.0);
    EXPECT_EQ(Read(v).GFXAmplitude, 3.0);
}

struct FontSizeCase {
    std::int32_t given;
    int kept;
};

class FontSizeFieldTest : public ParamsRecordTest, public ::testing::WithParamInterface<FontSizeCase> {};

TEST_P(FontSizeFieldTest, OnlyAPositiveSizeIsApplied) {
    TTavorin& v = MakeInitialisedView();
    t_Tavorin_Params p = Read(v);
    p.FontSize = GetParam().given;
    ApplyParams(v, p);
    EXPECT_EQ(v.Font().size, GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FontSizeFieldTest,
                         ::testing::Values(FontSizeCase{0, 8}, FontSizeCase{-3, 8}, FontSizeCase{1, 1},
                                           FontSizeCase{14, 14}));

struct BorderCase {
    bool loweredBefore;
    std::int32_t borderStyle;
    bool loweredAfter;
    bool touched; // the frame was set at all
};

class BorderStyleFieldTest : public ParamsRecordTest, public ::testing::WithParamInterface<BorderCase> {};

TEST_P(BorderStyleFieldTest, SetsTheFrameOnlyWhenItChanges) {
    const BorderCase& c = GetParam();
    TTavorin& v = MakeInitialisedView();
    v.SetBevelLowered(c.loweredBefore);
    t_Tavorin_Params p = Read(v);
    p.BorderStyle = c.borderStyle;
    const int setsBefore = windows->counters.setBevelLowered;

    ApplyParams(v, p);

    EXPECT_EQ(v.BevelLowered(), c.loweredAfter);
    EXPECT_EQ(windows->counters.setBevelLowered - setsBefore, c.touched ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Styles, BorderStyleFieldTest,
                         ::testing::Values(BorderCase{true, 0, true, false}, BorderCase{false, 0, true, true},
                                           BorderCase{true, 1, false, true}, BorderCase{false, 1, false, false},
                                           BorderCase{true, 2, true, false}, BorderCase{true, 5, true, false},
                                           BorderCase{false, 5, false, false}, BorderCase{false, -1, false, false}));

TEST_F(ParamsRecordTest, FftFlagZeroKeepsTheSize) {
    TTavorin& v = MakeInitialisedView();
    t_Tavorin_Params p = Read(v);
    p.BASSFFTFlag = 0;
    ApplyParams(v, p);
    EXPECT_EQ(v.BASSFFTFlag(), 0x80000004u);
    EXPECT_EQ(v.FftSize(), 2048u);
    EXPECT_EQ(Record().dynamicBuffersReleased, 0);
}

TEST_F(ParamsRecordTest, AnInvalidFftFlagFailsAfterEverythingElseWasApplied) {
    TTavorin& v = MakeInitialisedView();
    t_Tavorin_Params p = Read(v);
    p.GFXZoom = 2.0;
    p.GFXScroll = 0.25;
    p.GFXAmplitude = 0.5;
    p.SpectrumBackColor = 0xFF0000FF;
    p.PanelColor = 0x00112233;
    p.BackgroundColorText = 0x00445566;
    p.GridColor = 0x11223344;
    p.FontColor = 0x00778899;
    p.BorderStyle = 1;
    p.BASSFFTFlag = 0x12345;

    try {
        ApplyParams(v, p);
        FAIL() << "no error";
    } catch (const OndavixError& e) {
        EXPECT_STREQ(e.what(), kFlagError);
    }

    EXPECT_EQ(v.GFXZoom(), 2.0);
    EXPECT_EQ(v.GFXScroll(), 0.25);
    EXPECT_EQ(v.GFXAmplitude(), 0.5);
    EXPECT_EQ(v.SpectrumBackColor(), 0xFF0000FFu);
    EXPECT_EQ(v.PanelColor(), 0x00112233u);
    EXPECT_EQ(v.BackgroundColorText(), 0x00445566u);
    EXPECT_EQ(v.GridColor(), 0x11223344u);
    EXPECT_EQ(v.Font().color, 0x00778899u);
    EXPECT_FALSE(v.BevelLowered());
    EXPECT_EQ(v.BASSFFTFlag(), 0x80000004u);
    EXPECT_EQ(v.FftSize(), 2048u);
}

TEST_F(ParamsRecordTest, ARecordThatCuresAFailedAmplitudeIsTakenAgain) {
    TTavorin& v = MakeInitialisedView();
    t_Tavorin_Params p = Read(v);
    p.GFXAmplitude = -1.0; // no logarithm for the level captions
    p.GridColor = 0x01020304;
    EXPECT_THROW(ApplyParams(v, p), OndavixError);
    EXPECT_EQ(v.GFXAmplitude(), -1.0);
    EXPECT_EQ(v.GridColor(), 0x33333333u) << "nothing after the failing step";

    // The zoom's caption refresh still sees the stored -1; the amplitude of the same record cures it.
    p.GFXZoom = 2.0;
    p.GFXAmplitude = 1.0;
    ApplyParams(v, p);
    EXPECT_EQ(v.GFXZoom(), 2.0);
    EXPECT_EQ(v.GFXAmplitude(), 1.0);
    EXPECT_EQ(v.GridColor(), 0x01020304u);
    EXPECT_EQ(windows->labels[LevelLabel(0)].text, "  0 dB");

    // A bad zoom is still refused, with scroll and amplitude stored beside it.
    p.GFXZoom = 0.0;
    p.GFXScroll = 0.5;
    EXPECT_THROW(ApplyParams(v, p), OndavixError);
    EXPECT_EQ(v.GFXScroll(), 0.5);
}

TEST_F(ParamsRecordTest, DeviceFieldsAreNotRead) {
    TTavorin& v = MakeInitialisedView();
    t_Tavorin_Params p = Read(v);
    int bogus = 0;
    p.Device = &bogus;
    p.DeviceContext = &bogus;
    ApplyParams(v, p);
    const t_Tavorin_Params q = Read(v);
    EXPECT_EQ(q.Device, v.Renderer()->Device());
    EXPECT_EQ(q.DeviceContext, v.Renderer()->DeviceContext());
}

} // namespace
} // namespace ondavix::fakes
