#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fakes/ViewHarness.h"

namespace ondavix::fakes {
namespace {

constexpr const char* kFlagError = "Error: BASSFFTFlag value must be a valid BASS FFT size flag.";
constexpr BassDword kStartDevice = 7; // every thread's current WASAPI device in the fake

class ChannelBindingTest : public ViewTest {};

// Bytes of source data per FFT, from the channel's information.
struct ChunkCase {
    const char* name;
    BassDword chans, flags;
    std::uint32_t fftFlag;
    std::uint32_t chunk;
};

class ChunkSizeTest : public ViewTest, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(ChunkSizeTest, FollowsChannelFormatAndFftSize) {
    const ChunkCase& c = GetParam();
    bass = FakeBassApi(true, true, false);
    Bass().channelInfo.chans = c.chans;
    Bass().channelInfo.flags = c.flags;
    TTavorin& v = MakeView();
    v.SetChannel(5);
    v.SetBASSFFTFlag(c.fftFlag);
    EXPECT_EQ(v.BufferChunkSize(), c.chunk);
    EXPECT_EQ(v.Channel(), 5u);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ChunkSizeTest,
    ::testing::Values(ChunkCase{"FloatStereoDefault", 2, kBassSampleFloat, 0x80000004u, 32768},
                      ChunkCase{"FloatStereo32768", 2, kBassSampleFloat, 0x80000007u, 262144},
                      ChunkCase{"Int16StereoDefault", 2, 0, 0x80000004u, 16384},
                      ChunkCase{"Int8MonoOneByteASample", 1, 1 /* BASS_SAMPLE_8BITS */, 0x80000004u, 4096},
                      ChunkCase{"FloatSurround256", 6, kBassSampleFloat, 0x80000000u, 6144}),
    [](const auto& info) { return std::string(info.param.name); });

// The WASAPI output device a host names with the channel is where frames of a mixer source are
// heard: the fetch reads that device's buffer and asks the mixer for data that old.
TEST_F(ChannelBindingTest, TheWasapiOutputDeviceIsStoredAndTheFetchReadsThroughIt) {
    bass = FakeBassApi(true, true, true);
    Bass().mixerDataDefault = 1u << 20;
    TTavorin& v = MakeView();
    v.SetAutomaticRendering(false);
    v.SetChannel(300); // a handle, not a WASAPI device number
    v.SetWASAPIOutputDevice(3);
    ASSERT_TRUE(v.D3DInit());
    EXPECT_EQ(v.WASAPIOutputDevice(), 3);
    ForgetBassCalls();

    v.Render();

    const std::vector<std::string> calls = BassCalls();
    const auto has = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) != calls.end(); };
    EXPECT_TRUE(has("WASAPI_SetDevice(3)"));
    EXPECT_TRUE(has("WASAPI_GetData@3(nil,0)"));
    EXPECT_TRUE(has("Mixer_ChannelGetData(300,buf,0x80000004)"));
    EXPECT_EQ(CurrentWasapiDevice(), kStartDevice) << "the current device was not put back";
}

TEST_F(ChannelBindingTest, LargestFftSizeOnAFloatStereoChannel) {
    bass = FakeBassApi(true, false, false);
    TTavorin& v = MakeView();
    v.SetChannel(5);
    v.SetBASSFFTFlag(0x80000007u);
    EXPECT_EQ(v.FftSize(), 16384u);
    EXPECT_EQ(v.BASSFFTFlag(), 0x80000007u);
    EXPECT_EQ(v.BufferChunkSize(), 262144u);
}

TEST_F(ChannelBindingTest, TheCurrentFlagAgainReleasesNothingAndRefreshesNoCaption) {
    bass = FakeBassApi(true, false, false);
    TTavorin& v = MakeInitialisedView();
    v.SetChannel(5);
    const int textsBefore = windows->counters.setLabelText;
    ForgetBassCalls();

    v.SetBASSFFTFlag(0x80000004u);

    EXPECT_EQ(Record().dynamicBuffersReleased, 0);
    EXPECT_EQ(windows->counters.setLabelText, textsBefore);
    EXPECT_TRUE(BassCalls().empty());
}

TEST_F(ChannelBindingTest, ANewFlagReleasesTheLineBufferAndRebindsTheChannel) {
    bass = FakeBassApi(true, false, false);
    TTavorin& v = MakeInitialisedView();
    v.SetChannel(5);
    const int textsBefore = windows->counters.setLabelText;
    ForgetBassCalls();

    v.SetBASSFFTFlag(0x80000006u);

    EXPECT_EQ(Record().dynamicBuffersReleased, 1);
    EXPECT_GT(windows->counters.setLabelText, textsBefore);
    // The binding reads the channel once: the captions take its rate from there.
    EXPECT_EQ(BassCalls(), (std::vector<std::string>{"ChannelGetInfo(5)"}));
    EXPECT_EQ(v.BufferChunkSize(), 8192u * 2 * 2 * 4);
}

TEST_F(ChannelBindingTest, AnInvalidFlagFailsAndChangesNeitherSizeNorFlag) {
    bass = FakeBassApi(true, false, false);
    TTavorin& v = MakeInitialisedView();
    v.SetChannel(5);

    for (std::uint32_t flag : {0x80000008u, 0x7FFFFFFFu, 0x12345u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(flag);
        try {
            v.SetBASSFFTFlag(flag);
            ADD_FAILURE() << "no error";
        } catch (const OndavixError& e) {
            EXPECT_STREQ(e.what(), kFlagError);
        }
        EXPECT_EQ(v.FftSize(), 2048u);
        EXPECT_EQ(v.BASSFFTFlag(), 0x80000004u);
        EXPECT_EQ(v.BufferChunkSize(), 32768u);
    }
    // The line buffer went all the same; the next frame builds it again at the old size.
    EXPECT_EQ(Record().dynamicBuffersReleased, 1);
    factory.log.ForgetCalls();
    v.Render();
    EXPECT_EQ(Record().draws.size(), 2u);
    EXPECT_EQ(Record().draws.back().count, 2046u);

    // The lock was let go.
    TTavorin* viewPtr = &v;
    const bool finished = FinishesWithin([viewPtr] { viewPtr->Render(); });
    if (!finished) AbandonView();
    EXPECT_TRUE(finished);
}

TEST_F(ChannelBindingTest, WithoutLibrariesTheChannelIsOnlyStored) {
    TTavorin& v = MakeView();
    v.SetChannel(5);
    EXPECT_EQ(v.Channel(), 5u);
    EXPECT_EQ(v.BufferChunkSize(), 0u);
    v.SetBASSFFTFlag(0x80000007u);
    EXPECT_EQ(v.FftSize(), 16384u);
    EXPECT_EQ(v.BufferChunkSize(), 0u);
}

// The channel's rate is read when it is bound: the frames and the captions take it from there, and
// the only ChannelGetInfo a frame makes is the fetch's own look at whether the channel decodes.
TEST_F(ChannelBindingTest, TheRateIsReadWhenTheChannelIsBoundNotByEachFrame) {
    bass = FakeBassApi(true, false, false);
    Bass().channelInfo.freq = 96000;
    TTavorin& v = MakeInitialisedView();
    ViewOptions options; // a logarithmic axis and a weighting: both stand on the rate
    options.scale = FrequencyScale::Logarithmic;
    options.weighting = Weighting::A;
    v.SetOptions(options);
    v.SetChannel(5);
    ForgetBassCalls();
    for (int frame = 0; frame < 3; ++frame) v.Render();
    v.SetGFXZoom(2.0);
    const std::vector<std::string> calls = BassCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ChannelGetInfo(5)"), 3);
}

TEST_F(ChannelBindingTest, TheChannelsRateReachesTheCaptions) {
    bass = FakeBassApi(true, false, false);
    Bass().channelInfo.freq = 96000;
    TTavorin& v = MakeView();
    v.SetChannel(5);
    EXPECT_EQ(windows->labels[FreqLabel(0)].text, "48 KHz");
}

// A host that loads BASS after its first view (audio set up on demand) binds a channel the view
// must read: the view binds the libraries loaded since, at the channel and at a frame.
TEST_F(ChannelBindingTest, LibrariesTheHostLoadsAfterTheViewAreBoundAtTheChannel) {
    bindLibrariesLoadedSince = [this] { bass = FakeBassApi(true, true, false); };
    Bass().channelInfo.freq = 22050;
    TTavorin& v = MakeView();
    v.SetChannel(5);
    EXPECT_EQ(v.BufferChunkSize(), 32768u); // 2048 values of float stereo: 2048 * 2 * 2 * 4
    EXPECT_EQ(windows->labels[FreqLabel(0)].text, "11 KHz");
}

TEST_F(ChannelBindingTest, LibrariesTheHostLoadsAfterTheChannelAreBoundAtTheNextFrame) {
    bool hostLoadedBass = false;
    bindLibrariesLoadedSince = [this, &hostLoadedBass] {
        if (hostLoadedBass) bass = FakeBassApi(true, false, false);
    };
    TTavorin& v = MakeInitialisedView();
    v.SetChannel(5);
    hostLoadedBass = true;
    ForgetBassCalls();
    v.Render();
    const std::vector<std::string> calls = BassCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "ChannelGetData(5,buf,0x80000004)"), calls.end())
        << "the frame did not read the channel";
}

// Channel values while basswasapi is bound: 1..254 are WASAPI devices, the rest BASS handles.
struct WasapiBindingCase {
    const char* name;
    std::uint32_t channel;
    std::set<BassDword> unusable;
    std::uint32_t chunk; // after a float stereo BASS channel gave 32768
    std::vector<std::string> calls;
};

class WasapiBindingTest : public ViewTest, public ::testing::WithParamInterface<WasapiBindingCase> {};

TEST_P(WasapiBindingTest, ReadsTheRightSourceAndRestoresTheCurrentDevice) {
    const WasapiBindingCase& c = GetParam();
    bass = FakeBassApi(true, true, true);
    Bass().wasapiInfo.chans = 1;
    Bass().unusableDevices = c.unusable;
    TTavorin& v = MakeView();
    v.SetChannel(300);
    ASSERT_EQ(v.BufferChunkSize(), 32768u);
    ForgetBassCalls();

    v.SetChannel(c.channel);

    EXPECT_EQ(v.Channel(), c.channel);
    EXPECT_EQ(v.BufferChunkSize(), c.chunk);
    EXPECT_EQ(BassCalls(), c.calls);
    EXPECT_EQ(CurrentWasapiDevice(), kStartDevice);
}

INSTANTIATE_TEST_SUITE_P(
    Channels, WasapiBindingTest,
    ::testing::Values(
        // A BASS channel is read once: the captions take the rate the binding read.
        WasapiBindingCase{"Handle255", 255, {}, 32768, {"ChannelGetInfo(255)"}},
        // A WASAPI device counts 4 bytes a sample: 2048 * 2 * 1 * 4.
        WasapiBindingCase{"Device253",
                          254,
                          {},
                          16384,
                          {"WASAPI_GetDevice()", "WASAPI_SetDevice(253)", "WASAPI_GetInfo@253()", "WASAPI_SetDevice(7)",
                           // the captions read the device's rate the same way
                           "WASAPI_GetDevice()", "WASAPI_SetDevice(253)", "WASAPI_GetInfo@253()", "WASAPI_SetDevice(7)"}},
        WasapiBindingCase{"Device0",
                          1,
                          {},
                          16384,
                          {"WASAPI_GetDevice()", "WASAPI_SetDevice(0)", "WASAPI_GetInfo@0()", "WASAPI_SetDevice(7)",
                           "WASAPI_GetDevice()", "WASAPI_SetDevice(0)", "WASAPI_GetInfo@0()", "WASAPI_SetDevice(7)"}},
        WasapiBindingCase{"UnusableDeviceKeepsTheChunk",
                          254,
                          {253},
                          32768,
                          {"WASAPI_GetDevice()", "WASAPI_SetDevice(253)", "WASAPI_SetDevice(7)", "WASAPI_GetDevice()",
                           "WASAPI_SetDevice(253)", "WASAPI_SetDevice(7)"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelBindingTest, TheCurrentDeviceIsRestoredWhenReadingTheDeviceFails) {
    bass = FakeBassApi(true, true, true);
    Bass().throwIn = "WASAPI_GetInfo";
    TTavorin& v = MakeView();

    EXPECT_ANY_THROW(v.SetChannel(254));

    EXPECT_EQ(v.Channel(), 254u);
    EXPECT_EQ(CurrentWasapiDevice(), kStartDevice);
}

TEST_F(ChannelBindingTest, FftSizeChangeWaitsForTheFrameInProgress) {
    TTavorin& v = MakeView();
    std::atomic<bool> inFrame{false};
    std::atomic<bool> release{false};
    std::atomic<std::uint32_t> sizeSeenAtFrameEnd{0};
    StopRenderingAtExit stop(view);
    v.SetBeforeD3DRender([&](TTavorin&) {
        if (!inFrame.exchange(true)) WaitUntil([&] { return release.load(); });
    });
    v.SetAfterD3DRender([&](TTavorin& sender) {
        if (sizeSeenAtFrameEnd == 0) sizeSeenAtFrameEnd = sender.FftSize();
    });
    v.StartRendering();
    ASSERT_TRUE(WaitUntil([&] { return inFrame.load(); }));

    std::atomic<bool> changed{false};
    std::thread changer([&] {
        v.SetBASSFFTFlag(0x80000000u);
        changed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(changed.load()) << "the size changed in the middle of a frame";
    release = true;
    changer.join();
    EXPECT_EQ(sizeSeenAtFrameEnd.load(), 2048u);
    EXPECT_EQ(v.FftSize(), 128u);
}

} // namespace
} // namespace ondavix::fakes
