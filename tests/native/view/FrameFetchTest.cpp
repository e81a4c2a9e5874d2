#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/FrameFetch.h"
#include "fakes/FakeBass.h"
#include "base/OndavixError.h"

namespace ondavix::fakes {
namespace {

constexpr const char* kFetchError = "Error: Exception: BASS_ChannelGetData()";
constexpr std::uint32_t kFlag = 0x80000004u; // 2048 values
constexpr std::uint32_t kChunk = 32768;      // float stereo at 2048
constexpr BassDword kStartDevice = 7;
constexpr float kAsAllocated = 0.5f;         // what the caller's buffer holds before the fetch
constexpr BassDword kPlenty = 1u << 20;

enum class Content { AsAllocated, Zeroed, Filled, Other };

const char* ContentName(Content c) {
    switch (c) {
    case Content::AsAllocated: return "as allocated";
    case Content::Zeroed: return "zeroed";
    case Content::Filled: return "filled by the source";
    case Content::Other: return "something else";
    }
    return "?";
}

Content Classify(const std::vector<float>& buffer) {
    auto all = [&](float v) { return std::all_of(buffer.begin(), buffer.end(), [v](float x) { return x == v; }); };
    if (all(kAsAllocated)) return Content::AsAllocated;
    if (all(0.0f)) return Content::Zeroed;
    if (all(BassScenario{}.fill)) return Content::Filled;
    return Content::Other;
}

struct Libraries {
    bool bass, mix, wasapi;
};
constexpr Libraries kNone{false, false, false};
constexpr Libraries kBass{true, false, false};
constexpr Libraries kBassMix{true, true, false};
constexpr Libraries kAll{true, true, true};

struct FetchCase {
    const char* name;
    Libraries libraries;
    std::function<void(BassScenario&)> arrange;
    std::uint32_t channel;
    std::int32_t outputDevice;
    std::uint32_t chunk;
    FetchResult result;
    Content content;
    std::vector<std::string> calls;
};

void PrintTo(const FetchCase& c, std::ostream* os) { *os << c.name; }

FetchRequest Request(std::uint32_t channel, std::int32_t outputDevice = -1, std::uint32_t chunk = kChunk) {
    FetchRequest request;
    request.channel = channel;
    request.fftFlag = kFlag;
    request.bufferChunkSize = chunk;
    request.wasapiOutputDevice = outputDevice;
    return request;
}

class FrameFetchSourceTest : public ::testing::TestWithParam<FetchCase> {
protected:
    void SetUp() override { ResetBassScenario(); }
};

TEST_P(FrameFetchSourceTest, PicksTheSourceAndDecides) {
    const FetchCase& c = GetParam();
    if (c.arrange) c.arrange(Bass());
    const BassApi api = FakeBassApi(c.libraries.bass, c.libraries.mix, c.libraries.wasapi);
    std::vector<float> buffer(2048, kAsAllocated);

    const FetchResult result = FetchFFTData(api, Request(c.channel, c.outputDevice, c.chunk), buffer);

    EXPECT_EQ(result, c.result) << (result == FetchResult::Skip ? "skipped" : "went on");
    EXPECT_EQ(Classify(buffer), c.content) << "buffer expected " << ContentName(c.content);
    EXPECT_EQ(BassCalls(), c.calls);
    EXPECT_EQ(CurrentWasapiDevice(), kStartDevice);
}

const std::string kAvailable = "ChannelGetData(5,nil,0)";
const std::string kFft = "ChannelGetData(5,buf,0x80000004)";
const std::string kMixFft = "Mixer_ChannelGetData(5,buf,0x80000004)";
const std::string kActive = "ChannelIsActive(5)";
const std::string kSplit = "Split_StreamGetSource(5)";
const std::string kMixFft300 = "Mixer_ChannelGetData(300,buf,0x80000004)";
const std::string kInfo = "ChannelGetInfo(5)";
const std::string kSplitAvailable = "Split_StreamGetAvailable(5)";
constexpr BassDword kDecode = 0x200000; // BASS_STREAM_DECODE

// A mixer source heard through WASAPI output device 3, whose 48 kHz stereo float buffer holds
// 38400 bytes: a tenth of a second, which goes to the source's mixer (40) as its latency while
// the source is read; the mixer's own setting (0.05) is put back after.
void OutputHoldsATenth(BassScenario& s) {
    s.mixerDataDefault = kPlenty;
    s.wasapiInfo.freq = 48000;
    s.wasapiInfo.chans = 2;
    s.wasapiAvailable = 38400;
}
const std::vector<std::string> kOutputUntilTheMixer = {
    "WASAPI_GetDevice()", "WASAPI_SetDevice(3)", "WASAPI_GetData@3(nil,0)", "WASAPI_GetInfo@3()",
    "Mixer_ChannelGetMixer(300)"};

std::vector<std::string> Then(std::vector<std::string> calls, std::initializer_list<std::string> more) {
    calls.insert(calls.end(), more);
    return calls;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sources, FrameFetchSourceTest, ::testing::Values(
    // No source at all, or a channel that does not play: a flat line.
    FetchCase{"NoLibrary", kNone, {}, 5, -1, kChunk, FetchResult::GoOn, Content::AsAllocated, {}},
    FetchCase{"ChannelZero", kBass, {}, 0, -1, kChunk, FetchResult::GoOn, Content::AsAllocated, {"ChannelIsActive(0)"}},
    FetchCase{"PausedChannel", kBass, [](BassScenario& s) { s.activeState = 3; }, 5, -1, kChunk,
              FetchResult::GoOn, Content::AsAllocated, {kActive}},
    FetchCase{"StoppedChannel", kBass, [](BassScenario& s) { s.activeState = 0; }, 5, -1, kChunk,
              FetchResult::GoOn, Content::AsAllocated, {kActive}},
    FetchCase{"StalledChannel", kBass, [](BassScenario& s) { s.activeState = 2; }, 5, -1, kChunk,
              FetchResult::GoOn, Content::AsAllocated, {kActive}},

    // A playing BASS channel.
    FetchCase{"FullFrame", kBass, {}, 5, -1, kChunk, FetchResult::GoOn, Content::Filled, {kActive, kInfo, kAvailable, kFft}},
    // A played channel holds only its playback buffer (500 ms by default), shorter than the
    // largest FFTs: what the library transformed is a frame.
    FetchCase{"ShortOfChunkIsAFrame", kBass, [](BassScenario& s) { s.channelDataDefault = kChunk - 1; }, 5, -1, kChunk,
              FetchResult::GoOn, Content::Filled, {kActive, kInfo, kAvailable, kFft}},
    FetchCase{"ExactlyTheChunk", kBass, [](BassScenario& s) { s.channelDataDefault = kChunk; }, 5, -1, kChunk,
              FetchResult::GoOn, Content::Filled, {kActive, kInfo, kAvailable, kFft}},
    FetchCase{"NothingBuffered", kBass, [](BassScenario& s) { s.available = 0; }, 5, -1, kChunk,
              FetchResult::Skip, Content::AsAllocated, {kActive, kInfo, kAvailable}},
    FetchCase{"BufferedAmountUnknown", kBass, [](BassScenario& s) { s.available = kBassFailure; }, 5, -1, kChunk,
              FetchResult::GoOn, Content::Filled, {kActive, kInfo, kAvailable, kFft}},
    FetchCase{"FftCallFails", kBass, [](BassScenario& s) { s.channelDataDefault = kBassFailure; }, 5, -1, kChunk,
              FetchResult::GoOn, Content::AsAllocated, {kActive, kInfo, kAvailable, kFft}},
    FetchCase{"NothingTransformed", kBass, [](BassScenario& s) { s.channelDataDefault = 0; }, 5, -1, 0,
              FetchResult::Skip, Content::Filled, {kActive, kInfo, kAvailable, kFft}},

    // A decoding channel gives its data to whoever reads it: the view never takes the host's.
    FetchCase{"DecodingChannelIsNotRead", kBass, [](BassScenario& s) { s.channelInfo.flags |= kDecode; }, 5, -1,
              kChunk, FetchResult::GoOn, Content::AsAllocated, {kActive, kInfo}},
    FetchCase{"DecodingChannelWithMixLoadedIsNotRead", kBassMix, [](BassScenario& s) { s.channelInfo.flags |= kDecode; },
              5, -1, kChunk, FetchResult::GoOn, Content::AsAllocated, {kActive, kMixFft, kInfo, kSplit}},
    FetchCase{"DecodingMixerSourceIsReadThroughItsMixer", kBassMix,
              [](BassScenario& s) { s.channelInfo.flags |= kDecode; s.mixerDataDefault = kPlenty; }, 5, -1, kChunk,
              FetchResult::GoOn, Content::Filled, {kActive, kMixFft}},
    FetchCase{"DecodingSplitterIsRead", kBassMix,
              [](BassScenario& s) { s.channelInfo.flags |= kDecode; s.splitSource = 9; s.splitAvailable = kChunk; },
              5, -1, kChunk, FetchResult::GoOn, Content::Filled, {kActive, kMixFft, kInfo, kSplit, kSplitAvailable, kFft}},

    // Mixer sources and splitter streams.
    FetchCase{"MixerSource", kBassMix, [](BassScenario& s) { s.mixerDataDefault = kPlenty; }, 5, -1, kChunk,
              FetchResult::GoOn, Content::Filled, {kActive, kMixFft}},
    FetchCase{"MixerSourceShortOfChunkIsAFrame", kBassMix, [](BassScenario& s) { s.mixerDataDefault = 100; }, 5, -1,
              kChunk, FetchResult::GoOn, Content::Filled, {kActive, kMixFft}},
    FetchCase{"MixerSourceWithNothing", kBassMix, [](BassScenario& s) { s.mixerDataDefault = 0; }, 5, -1, kChunk,
              FetchResult::Skip, Content::Filled, {kActive, kMixFft}},
    FetchCase{"PlainChannelWithMixLoaded", kBassMix, {}, 5, -1, kChunk, FetchResult::GoOn, Content::Filled,
              {kActive, kMixFft, kInfo, kAvailable, kSplit, kFft}},
    FetchCase{"SplitterBelowChunkIsNotRead", kBassMix,
              [](BassScenario& s) { s.splitSource = 9; s.splitAvailable = kChunk - 1; }, 5, -1, kChunk,
              FetchResult::Skip, Content::AsAllocated,
              {kActive, kMixFft, kInfo, kAvailable, kSplit, kSplitAvailable}},
    FetchCase{"SplitterWithEnough", kBassMix,
              [](BassScenario& s) { s.splitSource = 9; s.splitAvailable = kChunk; }, 5, -1, kChunk,
              FetchResult::GoOn, Content::Filled,
              {kActive, kMixFft, kInfo, kAvailable, kSplit, kSplitAvailable, kFft}},
    FetchCase{"SplitterAvailableUnknown", kBassMix,
              [](BassScenario& s) { s.splitSource = 9; s.splitAvailable = kBassFailure; }, 5, -1, kChunk,
              FetchResult::GoOn, Content::Filled,
              {kActive, kMixFft, kInfo, kAvailable, kSplit, kSplitAvailable, kFft}},

    // WASAPI devices: channel value - 1, whatever output device is set; no chunk test.
    FetchCase{"WasapiDevice253", kAll, {}, 254, 3, kChunk, FetchResult::GoOn, Content::Filled,
              {"WASAPI_GetDevice()", "WASAPI_SetDevice(253)", "WASAPI_GetData@253(buf,0x80000004)", "WASAPI_SetDevice(7)"}},
    FetchCase{"WasapiDevice0", kAll, {}, 1, -1, kChunk, FetchResult::GoOn, Content::Filled,
              {"WASAPI_GetDevice()", "WASAPI_SetDevice(0)", "WASAPI_GetData@0(buf,0x80000004)", "WASAPI_SetDevice(7)"}},
    FetchCase{"WasapiDeviceShortIsNoSkip", kAll, [](BassScenario& s) { s.wasapiData = 4; }, 254, -1, kChunk,
              FetchResult::GoOn, Content::Filled,
              {"WASAPI_GetDevice()", "WASAPI_SetDevice(253)", "WASAPI_GetData@253(buf,0x80000004)", "WASAPI_SetDevice(7)"}},
    FetchCase{"WasapiDeviceFails", kAll, [](BassScenario& s) { s.wasapiData = kBassFailure; }, 254, -1, kChunk,
              FetchResult::GoOn, Content::Zeroed,
              {"WASAPI_GetDevice()", "WASAPI_SetDevice(253)", "WASAPI_GetData@253(buf,0x80000004)", "WASAPI_SetDevice(7)"}},
    FetchCase{"WasapiDeviceThatCannotBeSelected", kAll, [](BassScenario& s) { s.unusableDevices = {253}; }, 254, -1,
              kChunk, FetchResult::GoOn, Content::Filled,
              {"WASAPI_GetDevice()", "WASAPI_SetDevice(253)", "WASAPI_GetData@7(buf,0x80000004)", "WASAPI_SetDevice(7)"}},
    FetchCase{"Channel255IsABassHandle", kAll, {}, 255, -1, kChunk, FetchResult::GoOn, Content::Filled,
              {"ChannelIsActive(255)", "Mixer_ChannelGetData(255,buf,0x80000004)", "ChannelGetInfo(255)",
               "ChannelGetData(255,nil,0)",
               "Split_StreamGetSource(255)", "ChannelGetData(255,buf,0x80000004)"}},

    // A mixer source (a handle, so 255 or more) heard through a WASAPI output device.
    FetchCase{"OutputDevice", kAll, OutputHoldsATenth, 300, 3, kChunk, FetchResult::GoOn, Content::Filled,
              Then(kOutputUntilTheMixer, {"ChannelGetAttribute(40,0x15000)", "ChannelSetAttribute(40,0x15000,0.1)",
                                          kMixFft300, "ChannelSetAttribute(40,0x15000,0.05)", "WASAPI_SetDevice(7)"})},
    FetchCase{"OutputDeviceZero", kAll, OutputHoldsATenth, 300, 0, kChunk, FetchResult::GoOn, Content::Filled,
              {"WASAPI_GetDevice()", "WASAPI_SetDevice(0)", "WASAPI_GetData@0(nil,0)", "WASAPI_GetInfo@0()",
               "Mixer_ChannelGetMixer(300)", "ChannelGetAttribute(40,0x15000)", "ChannelSetAttribute(40,0x15000,0.1)",
               kMixFft300, "ChannelSetAttribute(40,0x15000,0.05)", "WASAPI_SetDevice(7)"}},
    FetchCase{"OutputDeviceMixerWithoutLatency", kAll, [](BassScenario& s) { OutputHoldsATenth(s); s.mixerHasLatency = false; },
              300, 3, kChunk, FetchResult::GoOn, Content::Filled,
              Then(kOutputUntilTheMixer, {"ChannelGetAttribute(40,0x15000)", kMixFft300, "WASAPI_SetDevice(7)"})},
    FetchCase{"OutputDeviceSourceWithoutMixer", kAll, [](BassScenario& s) { OutputHoldsATenth(s); s.mixer = 0; },
              300, 3, kChunk, FetchResult::GoOn, Content::Filled,
              Then(kOutputUntilTheMixer, {kMixFft300, "WASAPI_SetDevice(7)"})},
    FetchCase{"OutputDeviceBufferUnreadable", kAll,
              [](BassScenario& s) { s.wasapiAvailable = kBassFailure; s.mixerDataDefault = kPlenty; }, 300, 3, kChunk,
              FetchResult::Skip, Content::AsAllocated,
              {"WASAPI_GetDevice()", "WASAPI_SetDevice(3)", "WASAPI_GetData@3(nil,0)", "WASAPI_SetDevice(7)"}},
    FetchCase{"OutputDeviceFormatUnknown", kAll, [](BassScenario& s) { OutputHoldsATenth(s); s.wasapiInfo.freq = 0; },
              300, 3, kChunk, FetchResult::Skip, Content::AsAllocated,
              {"WASAPI_GetDevice()", "WASAPI_SetDevice(3)", "WASAPI_GetData@3(nil,0)", "WASAPI_GetInfo@3()",
               "WASAPI_SetDevice(7)"}},
    FetchCase{"OutputDeviceMixerShortIsAFrame", kAll, [](BassScenario& s) { OutputHoldsATenth(s); s.mixerDataDefault = 100; },
              300, 3, kChunk, FetchResult::GoOn, Content::Filled,
              Then(kOutputUntilTheMixer, {"ChannelGetAttribute(40,0x15000)", "ChannelSetAttribute(40,0x15000,0.1)",
                                          kMixFft300, "ChannelSetAttribute(40,0x15000,0.05)", "WASAPI_SetDevice(7)"})},
    FetchCase{"OutputDeviceMixerFails", kAll, [](BassScenario& s) { OutputHoldsATenth(s); s.mixerDataDefault = kBassFailure; },
              300, 3, kChunk, FetchResult::GoOn, Content::Zeroed,
              Then(kOutputUntilTheMixer, {"ChannelGetAttribute(40,0x15000)", "ChannelSetAttribute(40,0x15000,0.1)",
                                          kMixFft300, "ChannelSetAttribute(40,0x15000,0.05)", "WASAPI_SetDevice(7)"})}
), [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// The host's sources come before every library.
struct HostCalls {
    int event = 0;
    int callback = 0;
    void* display = nullptr;
    float* data = nullptr;
    std::int32_t count = 0;
};
HostCalls hostCalls;
std::int32_t callbackResult = 1;

std::int32_t ONDAVIX_CALL Callback(t_Tavorin_Display display, float* data, std::int32_t count) {
    ++hostCalls.callback;
    hostCalls.display = display;
    hostCalls.data = data;
    hostCalls.count = count;
    return callbackResult;
}

class HostSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetBassScenario();
        hostCalls = {};
        callbackResult = 1;
    }
    const BassApi api = FakeBassApi(true, true, true);
    std::vector<float> buffer = std::vector<float>(2048, kAsAllocated);
    std::int32_t eventResult = 1;
    HostFrameEvent event = [this](float* data, std::int32_t count) {
        ++hostCalls.event;
        hostCalls.data = data;
        hostCalls.count = count;
        return eventResult;
    };
    int display = 0;
};

TEST_F(HostSourceTest, TheEventComesFirst) {
    FetchRequest request = Request(254, 3);
    request.event = &event;
    request.callback = Callback;
    request.display = &display;

    EXPECT_EQ(FetchFFTData(api, request, buffer), FetchResult::GoOn);
    EXPECT_EQ(hostCalls.event, 1);
    EXPECT_EQ(hostCalls.callback, 0);
    EXPECT_EQ(hostCalls.data, buffer.data());
    EXPECT_EQ(hostCalls.count, 2048);
    EXPECT_TRUE(BassCalls().empty());

    eventResult = 0;
    EXPECT_EQ(FetchFFTData(api, request, buffer), FetchResult::Skip);
    eventResult = -7;
    EXPECT_EQ(FetchFFTData(api, request, buffer), FetchResult::GoOn);
}

TEST_F(HostSourceTest, AnEmptyEventCountsAsUnassigned) {
    HostFrameEvent empty;
    FetchRequest request = Request(5);
    request.event = &empty;
    request.callback = Callback;
    request.display = &display;
    EXPECT_EQ(FetchFFTData(api, request, buffer), FetchResult::GoOn);
    EXPECT_EQ(hostCalls.callback, 1);
}

TEST_F(HostSourceTest, TheCallbackComesBeforeTheLibraries) {
    FetchRequest request = Request(254, 3);
    request.callback = Callback;
    request.display = &display;

    EXPECT_EQ(FetchFFTData(api, request, buffer), FetchResult::GoOn);
    EXPECT_EQ(hostCalls.callback, 1);
    EXPECT_EQ(hostCalls.display, &display);
    EXPECT_EQ(hostCalls.data, buffer.data());
    EXPECT_EQ(hostCalls.count, 2048);
    EXPECT_TRUE(BassCalls().empty());

    callbackResult = 0;
    EXPECT_EQ(FetchFFTData(api, request, buffer), FetchResult::Skip);
}

TEST_F(HostSourceTest, AFailingEventBecomesTheFetchErrorOrGoesOnWithWhatItWrote) {
    HostFrameEvent failing = [](float* data, std::int32_t) -> std::int32_t {
        data[1] = 3.0f;
        throw std::runtime_error("host failed");
    };
    FetchRequest request = Request(5);
    request.event = &failing;
    try {
        FetchFFTData(api, request, buffer);
        FAIL() << "no error";
    } catch (const OndavixError& e) {
        EXPECT_STREQ(e.what(), kFetchError);
    }

    request.suppressErrors = true;
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    EXPECT_EQ(FetchFFTData(api, request, buffer), FetchResult::GoOn);
    EXPECT_EQ(buffer[1], 3.0f);
}

// Failures inside the libraries' sources.
struct FetchFailureCase {
    const char* name;
    Libraries libraries;
    const char* throwIn; // a library call that throws, or null
    std::uint32_t channel;
    std::int32_t outputDevice;
};

void PrintTo(const FetchFailureCase& c, std::ostream* os) { *os << c.name; }

class FrameFetchFailureTest : public ::testing::TestWithParam<FetchFailureCase> {
protected:
    void SetUp() override { ResetBassScenario(); }
};

TEST_P(FrameFetchFailureTest, RaisesTheFetchErrorAndRestoresTheDevice) {
    const FetchFailureCase& c = GetParam();
    if (c.throwIn) Bass().throwIn = c.throwIn;
    Bass().mixerDataDefault = kPlenty;
    const BassApi api = FakeBassApi(c.libraries.bass, c.libraries.mix, c.libraries.wasapi);
    std::vector<float> buffer(2048, 0.0f);

    FetchRequest request = Request(c.channel, c.outputDevice);
    try {
        FetchFFTData(api, request, buffer);
        FAIL() << "no error";
    } catch (const OndavixError& e) {
        EXPECT_STREQ(e.what(), kFetchError);
    }
    EXPECT_EQ(CurrentWasapiDevice(), kStartDevice);

    ResetBassScenario();
    if (c.throwIn) Bass().throwIn = c.throwIn;
    request.suppressErrors = true;
    EXPECT_EQ(FetchFFTData(api, request, buffer), FetchResult::GoOn);
    EXPECT_EQ(CurrentWasapiDevice(), kStartDevice);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FrameFetchFailureTest,
    ::testing::Values(FetchFailureCase{"WasapiDeviceRead", kAll, "WASAPI_GetData", 254, -1},
                      FetchFailureCase{"OutputDeviceFormat", kAll, "WASAPI_GetInfo", 300, 3},
                      FetchFailureCase{"OutputDeviceLatency", kAll, "ChannelSetAttribute", 300, 3},
                      FetchFailureCase{"OutputDeviceMixerRead", kAll, "Mixer_ChannelGetData", 300, 3},
                      FetchFailureCase{"OutputDeviceWithoutMix", {true, false, true}, nullptr, 300, 3},
                      FetchFailureCase{"OutputDeviceWithoutBass", {false, true, true}, nullptr, 300, 3},
                      FetchFailureCase{"ChannelRead", kBass, "ChannelGetData", 5, -1},
                      FetchFailureCase{"ChannelState", kBassMix, "ChannelIsActive", 5, -1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ondavix::fakes
