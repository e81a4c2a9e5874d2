#include <gtest/gtest.h>

#include "fakes/ViewHarness.h"

namespace ondavix::fakes {
namespace {

using ViewStateTest = ViewTest;

TEST_F(ViewStateTest, FreshViewHasItsDefaultsAndIsInert) {
    bass = FakeBassApi(true, true, true);
    TTavorin& v = MakeView();

    EXPECT_EQ(v.GFXZoom(), 1.0);
    EXPECT_EQ(v.GFXScroll(), 0.0);
    EXPECT_EQ(v.GFXAmplitude(), 1.0);
    EXPECT_EQ(v.GFXAmplitudeMode(), TTavAmplitudeMode::tavamLinear);
    EXPECT_EQ(v.Antialiasing(), 4u);
    EXPECT_EQ(v.BASSFFTFlag(), 0x80000004u);
    EXPECT_EQ(v.FftSize(), 2048u);
    EXPECT_EQ(v.BufferChunkSize(), 0u);
    EXPECT_EQ(v.Channel(), 0u);
    EXPECT_EQ(v.SpectrumBackColor(), 0u);
    EXPECT_EQ(v.GridColor(), 0x33333333u);
    EXPECT_EQ(v.BackgroundColorText(), 0u);
    EXPECT_EQ(v.SpectrumColor(), 0);
    EXPECT_EQ(v.CustomSampleRate(), 0);
    EXPECT_EQ(v.WASAPIOutputDevice(), -1);
    EXPECT_TRUE(v.ShowText());
    EXPECT_TRUE(v.ShowGridLines());
    EXPECT_FALSE(v.GradientGrid());
    EXPECT_TRUE(v.AutomaticRendering());
    EXPECT_FALSE(v.SuppressErrors());
    EXPECT_FALSE(v.DoNotInitialize);
    EXPECT_EQ(v.CallbackOnNeedFFTData(), nullptr);
    EXPECT_EQ(v.Font(), (FontSpec{"Verdana", 8, 0x00FFFFFF}));

    // The panel: black, lowered frame, placeholder showing.
    EXPECT_EQ(v.PanelColor(), 0u);
    EXPECT_TRUE(v.BevelLowered());
    EXPECT_TRUE(v.Panel3DPictureVisible());

    // Inert: no renderer, no thread, no audio touched.
    EXPECT_EQ(v.Renderer(), nullptr);
    EXPECT_FALSE(v.IsRendering());
    EXPECT_TRUE(Record().creations.empty());
    EXPECT_TRUE(BassCalls().empty());
}

TEST_F(ViewStateTest, ConstructionWritesNoCaptions) {
    MakeView();
    for (int label = 0; label < kLabelCount; ++label) {
        SCOPED_TRACE(label);
        EXPECT_FALSE(windows->labels[label].visible);
        EXPECT_FALSE(windows->labels[label].attached);
        EXPECT_EQ(windows->labels[label].text, "");
    }
    EXPECT_EQ(windows->counters.setLabelText, 0);
    EXPECT_EQ(windows->counters.setLabelLeft, 0);
    EXPECT_EQ(windows->counters.setLabelTop, 0);
}

// The amplitude property maps through the mode on the way in and out; the mode itself converts
// nothing.
struct AmplitudeCase {
    const char* name;
    TTavAmplitudeMode setMode;
    double set;
    double stored;
    double readBack;
    TTavAmplitudeMode readMode;
    double readInOtherMode;
};

class AmplitudeModeTest : public ViewTest, public ::testing::WithParamInterface<AmplitudeCase> {};

TEST_P(AmplitudeModeTest, StoresAndReadsThroughTheMode) {
    const AmplitudeCase& c = GetParam();
    TTavorin& v = MakeView();
    v.SetGFXAmplitudeMode(c.setMode);
    v.SetGFXAmplitude(c.set);
    EXPECT_EQ(v.StoredAmplitude(), c.stored);
    EXPECT_EQ(v.GFXAmplitude(), c.readBack);

    v.SetGFXAmplitudeMode(c.readMode);
    EXPECT_EQ(v.StoredAmplitude(), c.stored);
    EXPECT_EQ(v.GFXAmplitude(), c.readInOtherMode);
}

using enum TTavAmplitudeMode;
INSTANTIATE_TEST_SUITE_P(
    Modes, AmplitudeModeTest,
    ::testing::Values(AmplitudeCase{"ExponentialSquares", tavamExponential, 3.0, 9.0, 3.0, tavamLinear, 9.0},
                      AmplitudeCase{"ExponentialOfNegative", tavamExponential, -2.0, 4.0, 2.0, tavamLinear, 4.0},
                      AmplitudeCase{"LinearStoresAsGiven", tavamLinear, 4.0, 4.0, 4.0, tavamExponential, 2.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewStateTest, SettersOfZoomScrollAmplitudeAndRateRefreshTheCaptions) {
    TTavorin& v = MakeView();
    v.SetGFXZoom(2.0);
    EXPECT_EQ(windows->labels[FreqLabel(0)].text, "12 KHz");
    v.SetGFXScroll(1.0);
    EXPECT_EQ(windows->labels[FreqLabel(0)].text, "24 KHz");
    v.SetCustomSampleRate(96000);
    EXPECT_EQ(windows->labels[FreqLabel(0)].text, "48 KHz");
    v.SetGFXAmplitude(10.0);
    EXPECT_EQ(windows->labels[LevelLabel(0)].text, "-20 dB");
}

TEST_F(ViewStateTest, CaptionsTakeBothSeparatorsFromTheWindowsLocale) {
    TTavorin& v = MakeView();
    windows->decimalSeparator = ',';
    windows->thousandSeparator = "'";
    v.SetGFXScroll(0.5);
    v.SetCustomSampleRate(2469000); // 1234.5 kHz at the right end
    EXPECT_EQ(windows->labels[FreqLabel(0)].text, "1'234,5 KHz");
}

// A caption update that fails at one label: the labels before it show the new texts, that label
// and the ones after keep theirs, and the caller hears of it unless errors are suppressed. Labels
// are updated in the order frequency 1..6, then level 1..5.
class CaptionFailureTest : public ViewTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CaptionFailureTest, LeavesEarlierLabelsUpdatedAndLaterOnesAsTheyWere) {
    const bool suppress = GetParam();
    TTavorin& v = MakeView();
    v.SetGFXAmplitude(2.0); // level texts -6.02 dB ... -81 dB, rate 48000: "24 KHz" ... "1 KHz"
    ASSERT_EQ(windows->labels[FreqLabel(3)].text, "6 KHz");
    const int leftBefore = windows->labels[FreqLabel(3)].left;
    v.SetSuppressErrors(suppress);
    windows->failingLabel = FreqLabel(3);

    bool raised = false;
    try {
        v.SetGFXZoom(2.0);
    } catch (const OndavixError& e) {
        raised = true;
        EXPECT_STREQ(e.what(), "Error: Exception: Rendering text.");
    }

    EXPECT_EQ(raised, !suppress);
    const std::vector<std::string> frequency{windows->labels[FreqLabel(0)].text, windows->labels[FreqLabel(1)].text,
                                             windows->labels[FreqLabel(2)].text, windows->labels[FreqLabel(3)].text,
                                             windows->labels[FreqLabel(4)].text, windows->labels[FreqLabel(5)].text};
    // Zoom 2 at 48000 Hz gives 12, 9, 6, 3, 1.5 kHz and 500 Hz; the whole band 24, 18, 12, 6, 3, 1 kHz.
    EXPECT_EQ(frequency, (std::vector<std::string>{"12 KHz", "9 KHz", "6 KHz", "6 KHz", "3 KHz", "1 KHz"}));
    EXPECT_EQ(windows->labels[FreqLabel(3)].left, leftBefore) << "the failing label moved";
    EXPECT_EQ(windows->labels[LevelLabel(0)].text, "-6.02 dB");
    EXPECT_EQ(v.GFXZoom(), 2.0) << "the zoom is stored all the same";
}

INSTANTIATE_TEST_SUITE_P(SuppressErrors, CaptionFailureTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

TEST_F(ViewStateTest, WithoutShowTextTheLayoutHidesTheLabelsAndTheInnerPanelFillsTheView) {
    TTavorin& v = MakeView({0, 0, 400, 300});
    v.SetAutomaticRendering(false);
    ASSERT_TRUE(v.D3DInit());
    ASSERT_TRUE(windows->labels[FreqLabel(0)].visible);

    v.SetShowText(false);
    v.D3DReInitialize();

    EXPECT_TRUE(windows->innerFills);
    EXPECT_EQ(windows->InnerBounds(), (Bounds{0, 0, 400, 300}));
    for (int label = 0; label < kLabelCount; ++label) EXPECT_FALSE(windows->labels[label].visible) << label;
    const RenderRecord record = Record();
    ASSERT_EQ(record.creations.size(), 2u);
    EXPECT_EQ(record.creations[1].width, 400);
    EXPECT_EQ(record.creations[1].height, 300);

    v.SetShowText(true);
    v.D3DReInitialize();
    EXPECT_EQ(windows->InnerBounds(), (Bounds{56, 1, 343, 280}));
    EXPECT_TRUE(windows->labels[LevelLabel(4)].visible);
}

TEST_F(ViewStateTest, Panel3DColorChangesTheInnerPanelUntilTheNextInitialisation) {
    TTavorin& v = MakeView();
    v.SetAutomaticRendering(false);
    v.SetBackgroundColorText(0x00112233);
    v.SetPanel3DColor(0x00445566);
    EXPECT_EQ(windows->InnerColor(), 0x00445566u);
    EXPECT_EQ(v.PanelColor(), 0u);

    ASSERT_TRUE(v.D3DInit());
    EXPECT_EQ(v.Panel3DColor(), 0x00112233u);
    EXPECT_EQ(v.PanelColor(), 0x00112233u);
}

TEST_F(ViewStateTest, Panel3DPictureKeepsAWellFormedCopyAndRefusesTheRest) {
    TTavorin& v = MakeView();
    EXPECT_TRUE(v.Panel3DPicture().Empty());

    Picture picture{2, 1, {0x00FF0000u, 0x0000FF00u}};
    v.SetPanel3DPicture(picture);
    picture.pixels[0] = 0;
    EXPECT_EQ(windows->PlaceholderPicture(), (Picture{2, 1, {0x00FF0000u, 0x0000FF00u}})) << "a copy";

    const Picture malformed[] = {
        {2, 2, {1, 2, 3}},         // fewer pixels than the size says
        {1, 1, {1, 2}},            // more
        {0, 2, {1, 2}},            // no width
        {-1, -2, {1, 2}},          // negative size, product matches
        {65536, 65536, {1}},       // product overflows 32 bits
        {3, 0, {}},                // a size without pixels
    };
    for (const Picture& bad : malformed) {
        SCOPED_TRACE(testing::Message() << bad.width << " x " << bad.height << ", " << bad.pixels.size() << " pixels");
        EXPECT_THROW(v.SetPanel3DPicture(bad), OndavixError);
        EXPECT_EQ(v.Panel3DPicture().width, 2) << "the previous picture stays";
    }

    v.SetPanel3DPicture(Picture{});
    EXPECT_TRUE(v.Panel3DPicture().Empty()) << "an empty picture removes it";
}

TEST_F(ViewStateTest, WithoutShowTextNoCaptionIsTouched) {
    TTavorin& v = MakeView();
    v.SetShowText(false);
    v.SetGFXZoom(2.0);
    v.SetGFXAmplitude(2.0);
    v.SetCustomSampleRate(96000);
    EXPECT_EQ(windows->counters.setLabelText, 0);
    EXPECT_EQ(windows->counters.setLabelLeft, 0);
    EXPECT_EQ(windows->counters.setLabelTop, 0);
}

// The captions stand along the inner panel: frequency captions by their own width from the panel's
// left, level captions down its height. An 857 x 420 view gives an 800 x 400 panel at 56.
TEST_F(ViewStateTest, CaptionsArePlacedAlongTheInnerPanelByTheirWidth) {
    TTavorin& v = MakeView({0, 0, 857, 420});
    v.SetAutomaticRendering(false);
    ASSERT_TRUE(v.D3DInit());
    ASSERT_EQ(windows->InnerBounds(), (Bounds{56, 1, 800, 400}));

    // "24 KHz" is 36 pixels wide: 56 + trunc(765 / 0.99 + 800 / 56.9 - 38).
    EXPECT_EQ(windows->labels[FreqLabel(0)].text, "24 KHz");
    EXPECT_EQ(windows->labels[FreqLabel(0)].left, 56 + 748);
    EXPECT_EQ(windows->labels[FreqLabel(0)].top, 401);
    EXPECT_EQ(windows->labels[LevelLabel(0)].top, 13);
    EXPECT_EQ(windows->labels[LevelLabel(4)].top, 339);
    EXPECT_EQ(windows->labels[LevelLabel(0)].left, 3);

    v.SetGFXAmplitude(2.0);
    EXPECT_EQ(windows->labels[LevelLabel(4)].top, 337);
}

// Where the frequency captions take their rate from.
struct RateCase {
    const char* name;
    bool wasapi;
    std::uint32_t channel;
    std::int32_t customRate;
    const char* topCaption;
};

class CaptionRateTest : public ViewTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(CaptionRateTest, FollowsCustomRateThenDeviceThenChannel) {
    const RateCase& c = GetParam();
    bass = FakeBassApi(true, true, c.wasapi);
    Bass().channelInfo.freq = 96000;
    Bass().wasapiInfo.freq = 44100;
    TTavorin& v = MakeView();
    v.SetCustomSampleRate(c.customRate);
    v.SetChannel(c.channel);
    EXPECT_EQ(windows->labels[FreqLabel(0)].text, c.topCaption);
    EXPECT_EQ(CurrentWasapiDevice(), 7u);
}

INSTANTIATE_TEST_SUITE_P(Sources, CaptionRateTest,
                         ::testing::Values(RateCase{"Channel", false, 5, 0, "48 KHz"},
                                           RateCase{"CustomRateFirst", false, 5, 192000, "96 KHz"},
                                           RateCase{"WasapiDevice", true, 5, 0, "22 KHz"},
                                           RateCase{"HandleWhileWasapiBound", true, 300, 0, "48 KHz"},
                                           RateCase{"NoChannelFallsBackTo48000", false, 0, 0, "24 KHz"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ondavix::fakes
