// Frame acquisition against the real engine (bass.dll, bassmix.dll, basswasapi.dll next to this
// program), bound the way the library binds them: streams, mixer sources heard through a WASAPI
// output, splitters and WASAPI devices, each asked the way a frame asks.
#include "bassengine/bass.h"
#include "bassengine/bassmix.h"
#include "bassengine/basswasapi.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "audio/BassBinding.h"
#include "audio/FftSize.h"
#include "audio/FrameFetch.h"
#include "../common/SineStream.h"

namespace ondavix::test {
namespace {

constexpr DWORD kFft4096 = 0x80000004u; // 2048 values from 4096 samples
constexpr std::uint32_t kValues = 2048;
constexpr DWORD kRate = 44100;

// The binding under test, and BASS initialised once for the program, as a host does.
class EngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        binding = std::make_unique<BassBinding>(std::vector<std::wstring>{OwnModuleDirectory()});
        binding->LoadAll();
        ASSERT_TRUE(BASS_Init(-1, kRate, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
    }
    void TearDown() override
    {
        BASS_Free();
        binding.reset();
    }
    static inline std::unique_ptr<BassBinding> binding;
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment); // gtest owns it

const BassApi& Bass() { return EngineEnvironment::binding->Api(); }

// The bin of the 1 kHz tone in a frame of `values` values.
std::uint32_t ToneBin(std::uint32_t values = kValues)
{
    return static_cast<std::uint32_t>(std::lround(1000.0 * 2.0 * values / kRate));
}

struct Fetched {
    FetchResult result;
    std::vector<float> values;
    std::uint32_t PeakBin() const
    {
        return static_cast<std::uint32_t>(std::max_element(values.begin(), values.end()) - values.begin());
    }
    bool Flat() const
    {
        return std::all_of(values.begin(), values.end(), [](float v) { return v == 0.0f; });
    }
};

// How a frame asks: by default 2048 values with the chunk of a stereo float channel.
struct Asked {
    std::int32_t wasapiOutputDevice = -1;
    DWORD fftFlag = kFft4096;
    std::uint32_t chunk = BufferChunkSize(kValues, 2, 4);
    std::uint32_t Values() const { return 128u << (fftFlag & 7u); }
};

// One frame's fetch as a view makes it, into a zero-filled buffer.
Fetched Fetch(std::uint32_t channel, const Asked& asked = {})
{
    FetchRequest request;
    request.channel = channel;
    request.fftFlag = asked.fftFlag;
    request.bufferChunkSize = asked.chunk;
    request.wasapiOutputDevice = asked.wasapiOutputDevice;
    Fetched fetched{FetchResult::Skip, std::vector<float>(asked.Values(), 0.0f)};
    fetched.result = FetchFFTData(Bass(), request, fetched.values);
    return fetched;
}

Fetched Fetch(std::uint32_t channel, std::int32_t wasapiOutputDevice)
{
    return Fetch(channel, Asked{wasapiOutputDevice});
}

// The engine serves what the sound server's sink has played, and the sink takes its time to start:
// fetches until one shows the tone, or until the deadline. Gives that fetch, or the last one.
Fetched FetchOnceTheToneIsHeard(std::uint32_t channel, const Asked& asked = {})
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (;;) {
        Fetched fetched = Fetch(channel, asked);
        const bool heard = fetched.result == FetchResult::GoOn && fetched.PeakBin() == ToneBin(asked.Values());
        if (heard || std::chrono::steady_clock::now() > deadline) return fetched;
        Sleep(10);
    }
}

TEST(LiveFrameFetch, AllThreeLibrariesAreBound)
{
    EXPECT_TRUE(Bass().BASSLoaded);
    EXPECT_TRUE(Bass().BASSmixLoaded);
    EXPECT_TRUE(Bass().BASSWASAPILoaded);
}

TEST(LiveFrameFetch, APlayingStreamGivesItsToneAndAPausedOrStoppedOneAFlatLine)
{
    SineStream sine;
    const HSTREAM stream = BASS_StreamCreate(kRate, 2, BASS_SAMPLE_FLOAT, SineStreamProc, &sine);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));

    const Fetched playing = FetchOnceTheToneIsHeard(stream);
    EXPECT_EQ(playing.result, FetchResult::GoOn);
    EXPECT_EQ(playing.PeakBin(), ToneBin());
    EXPECT_GT(playing.values[ToneBin()], 0.5f);

    ASSERT_TRUE(BASS_ChannelPause(stream));
    const Fetched paused = Fetch(stream);
    EXPECT_EQ(paused.result, FetchResult::GoOn);
    EXPECT_TRUE(paused.Flat());

    ASSERT_TRUE(BASS_ChannelStop(stream));
    const Fetched stopped = Fetch(stream);
    EXPECT_EQ(stopped.result, FetchResult::GoOn);
    EXPECT_TRUE(stopped.Flat());
    EXPECT_TRUE(BASS_StreamFree(stream));

    // A freed handle is not playing either.
    EXPECT_TRUE(Fetch(stream).Flat());
}

// A played stream holds only its playback buffer: 500 ms by default, less than the 32768 samples
// (743 ms at 44.1 kHz) of the largest FFT. The library transforms what it holds, and every size
// draws the tone.
TEST(LiveFrameFetch, APlayedStreamGivesItsToneAtEveryFftSizeWithTheDefaultBuffer)
{
    SineStream sine;
    const HSTREAM stream = BASS_StreamCreate(kRate, 2, BASS_SAMPLE_FLOAT, SineStreamProc, &sine);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
    for (DWORD n = 0; n < 8; ++n) {
        const std::uint32_t values = 128u << n;
        const Fetched fetched = FetchOnceTheToneIsHeard(stream, Asked{-1, 0x80000000u + n, BufferChunkSize(values, 2, 4)});
        EXPECT_EQ(fetched.result, FetchResult::GoOn) << values << " values";
        EXPECT_EQ(fetched.PeakBin(), ToneBin(values)) << values << " values";
    }
    EXPECT_TRUE(BASS_StreamFree(stream));
}

TEST(LiveFrameFetch, AnEightBitStreamGivesItsTone)
{
    SineStream sine;
    const HSTREAM stream = BASS_StreamCreate(kRate, 2, BASS_SAMPLE_8BITS, EightBitSineStreamProc, &sine);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
    const Fetched fetched = FetchOnceTheToneIsHeard(stream, Asked{-1, kFft4096, BufferChunkSize(kValues, 2, 1)});
    EXPECT_EQ(fetched.result, FetchResult::GoOn);
    EXPECT_EQ(fetched.PeakBin(), ToneBin());
    EXPECT_TRUE(BASS_StreamFree(stream));
}

// A decoding channel gives its data to whoever reads it: frames of a view bound to one draw a flat
// line and take nothing, and the host's own first read still starts at the stream's first sample.
TEST(LiveFrameFetch, ADecodingStreamIsNeverReadAndTheHostGetsItsFirstSample)
{
    SineStream sine;
    const HSTREAM stream = BASS_StreamCreate(kRate, 2, BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE, SineStreamProc, &sine);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    for (int frame = 0; frame < 100; ++frame) {
        const Fetched fetched = Fetch(stream);
        ASSERT_EQ(fetched.result, FetchResult::GoOn) << "frame " << frame;
        ASSERT_TRUE(fetched.Flat()) << "frame " << frame;
    }
    float first[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    ASSERT_EQ(BASS_ChannelGetData(stream, first, sizeof first), sizeof first) << BASS_ErrorGetCode();
    EXPECT_EQ(first[0], 0.0f) << "the host's first read did not start at the first sample";
    EXPECT_NEAR(first[2], std::sin(2.0 * std::numbers::pi * 1000.0 / kRate), 1e-6);
    EXPECT_TRUE(BASS_StreamFree(stream));
}

TEST(LiveFrameFetch, ASplitterBelowTheChunkIsNotReadAndAFullOneIs)
{
    SineStream sine;
    const HSTREAM source = BASS_StreamCreate(kRate, 2, BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE, SineStreamProc, &sine);
    const HSTREAM reader = BASS_Split_StreamCreate(source, BASS_STREAM_DECODE, nullptr);
    const HSTREAM viewed = BASS_Split_StreamCreate(source, BASS_STREAM_DECODE, nullptr);
    ASSERT_NE(viewed, 0u) << BASS_ErrorGetCode();
    const std::uint32_t chunk = BufferChunkSize(kValues, 2, 4);

    // Half a chunk waiting: the frame skips and leaves it there.
    std::vector<float> raw(chunk / 8);
    ASSERT_EQ(BASS_ChannelGetData(reader, raw.data(), chunk / 2), chunk / 2);
    ASSERT_EQ(BASS_Split_StreamGetAvailable(viewed), chunk / 2);
    EXPECT_EQ(Fetch(viewed).result, FetchResult::Skip);
    EXPECT_EQ(BASS_Split_StreamGetAvailable(viewed), chunk / 2);

    // A whole chunk: read, with the tone.
    ASSERT_EQ(BASS_ChannelGetData(reader, raw.data(), chunk / 2), chunk / 2);
    ASSERT_EQ(BASS_Split_StreamGetAvailable(viewed), chunk);
    const Fetched full = Fetch(viewed);
    EXPECT_EQ(full.result, FetchResult::GoOn);
    EXPECT_EQ(full.PeakBin(), ToneBin());
    EXPECT_EQ(BASS_Split_StreamGetAvailable(viewed), 0u);
    for (HSTREAM h : {source, reader, viewed}) {
        EXPECT_TRUE(BASS_StreamFree(h));
    }
}

// With no output started, the buffered amount cannot be read: the frame skips. (A view that names
// an output that was not started while another one plays reads the playing one: the switch of
// the current device is not checked.)
TEST(LiveFrameFetch, AMixerSourceWithNoReadableOutputSkips)
{
    const HSTREAM mixer = BASS_Mixer_StreamCreate(kRate, 2, BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE);
    SineStream sine;
    const HSTREAM source = BASS_StreamCreate(kRate, 2, BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE, SineStreamProc, &sine);
    ASSERT_TRUE(BASS_Mixer_StreamAddChannel(mixer, source, BASS_MIXER_CHAN_BUFFER)) << BASS_ErrorGetCode();
    std::vector<float> mixed(8192);
    ASSERT_EQ(BASS_ChannelGetData(mixer, mixed.data(), 8192 * 4), 8192u * 4);
    ASSERT_EQ(BASS_WASAPI_GetData(nullptr, BASS_DATA_AVAILABLE), 0xFFFFFFFFu);
    for (std::int32_t output : {0, 1}) {
        EXPECT_EQ(Fetch(source, output).result, FetchResult::Skip) << output;
    }
    // Without an output device the same source is read as a mixer source.
    const Fetched direct = Fetch(source);
    EXPECT_EQ(direct.result, FetchResult::GoOn);
    EXPECT_EQ(direct.PeakBin(), ToneBin());
    BASS_StreamFree(source);
    BASS_StreamFree(mixer);
}

struct WasapiFeed {
    HSTREAM mixer = 0;
    std::atomic<int> calls{0};
};

DWORD CALLBACK WasapiProc(void* buffer, DWORD length, void* user)
{
    auto& feed = *static_cast<WasapiFeed*>(user);
    ++feed.calls;
    const DWORD got = BASS_ChannelGetData(feed.mixer, buffer, length);
    return got == 0xFFFFFFFFu ? 0 : got;
}

// A 1 kHz mixer source playing through simulated WASAPI output 0, set up as a host that shows what
// is heard sets it up: a decoding mixer that knows its output's latency (BASS_MIXER_POSEX), an
// output that keeps its data for BASS_WASAPI_GetData (BASS_WASAPI_BUFFER).
class HeardThroughWasapi : public ::testing::Test {
protected:
    static constexpr float kHostsLatency = 0.02f; // the host's own setting, which a frame puts back

    void SetUp() override
    {
        feed_.mixer = BASS_Mixer_StreamCreate(kRate, 2, BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE | BASS_MIXER_POSEX);
        ASSERT_TRUE(BASS_ChannelSetAttribute(feed_.mixer, BASS_ATTRIB_MIXER_LATENCY, kHostsLatency))
            << BASS_ErrorGetCode();
        source_ = BASS_StreamCreate(kRate, 2, BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE, SineStreamProc, &sine_);
        ASSERT_TRUE(BASS_Mixer_StreamAddChannel(feed_.mixer, source_, BASS_MIXER_CHAN_BUFFER)) << BASS_ErrorGetCode();
        ASSERT_TRUE(BASS_WASAPI_Init(0, kRate, 2, BASS_WASAPI_SHARED | BASS_WASAPI_BUFFER, 0.2f, 0.0f, WasapiProc,
                                     &feed_))
            << BASS_ErrorGetCode();
        ASSERT_TRUE(BASS_WASAPI_Start());
        // Right after the start the output holds data it has not played: until it has played the
        // tone, a frame that shows what is heard shows nothing (slow enough to see in the emulated
        // 32-bit machine). Channel 1 reads what device 0 has played.
        ASSERT_EQ(FetchOnceTheToneIsHeard(1).PeakBin(), ToneBin()) << "output 0 never played the tone";
        ASSERT_EQ(FetchOnceTheToneIsHeard(source_, Asked{0}).PeakBin(), ToneBin()) << "the source is not heard";
    }
    void TearDown() override
    {
        BASS_WASAPI_Free();
        BASS_StreamFree(source_);
        BASS_StreamFree(feed_.mixer);
    }

    SineStream sine_;
    WasapiFeed feed_;
    HSTREAM source_ = 0;
};

TEST_F(HeardThroughWasapi, AMixerSourceGivesWhatTheOutputPlaysAndTheDeviceIsRestored)
{
    const DWORD before = BASS_WASAPI_GetDevice();
    const Fetched heard = Fetch(source_, 0);
    EXPECT_EQ(heard.result, FetchResult::GoOn);
    EXPECT_EQ(heard.PeakBin(), ToneBin());
    EXPECT_EQ(BASS_WASAPI_GetDevice(), before);
    // The output's latency is the mixer's while the frame reads; the host's own setting is put back.
    float latency = -1.0f;
    EXPECT_TRUE(BASS_ChannelGetAttribute(feed_.mixer, BASS_ATTRIB_MIXER_LATENCY, &latency)) << BASS_ErrorGetCode();
    EXPECT_EQ(latency, kHostsLatency);
}


// A source that is silent for its first second and a half, then the 1 kHz tone.
constexpr std::uint64_t kSilentFrames = kRate * 3 / 2;

DWORD CALLBACK LateToneProc(DWORD stream, void* buffer, DWORD length, void* user)
{
    auto& sine = *static_cast<SineStream*>(user);
    const std::uint64_t first = sine.frame;
    SineStreamProc(stream, buffer, length, user);
    auto* out = static_cast<float*>(buffer);
    for (DWORD i = 0; i < length / 8 && first + i < kSilentFrames; ++i) out[2 * i] = out[2 * i + 1] = 0.0f;
    return length;
}

// The output holds 0.4 s: when the mixer has taken the first fifth of a second of the tone, what
// is heard is still the silence before it. A frame shows what is heard.
TEST(LiveFrameFetchHeard, AMixerSourceShowsWhatTheOutputPlaysNotWhatWasMixed)
{
    SineStream sine;
    WasapiFeed feed;
    feed.mixer = BASS_Mixer_StreamCreate(kRate, 2, BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE | BASS_MIXER_POSEX);
    const HSTREAM source = BASS_StreamCreate(kRate, 2, BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE, LateToneProc, &sine);
    ASSERT_TRUE(BASS_Mixer_StreamAddChannel(feed.mixer, source, BASS_MIXER_CHAN_BUFFER)) << BASS_ErrorGetCode();
    ASSERT_TRUE(BASS_WASAPI_Init(0, kRate, 2, BASS_WASAPI_SHARED | BASS_WASAPI_BUFFER, 0.4f, 0.0f, WasapiProc, &feed))
        << BASS_ErrorGetCode();
    ASSERT_TRUE(BASS_WASAPI_Start());
    const std::uint64_t toneMixed = kSilentFrames + kRate / 5;
    for (int i = 0; i < 10000 && sine.frame < toneMixed; ++i) Sleep(1);
    ASSERT_GE(sine.frame, toneMixed) << "the output did not take the source";
    const Fetched heard = Fetch(source, 0);
    const std::uint64_t mixedAtTheFrame = sine.frame;

    EXPECT_EQ(heard.result, FetchResult::GoOn);
    EXPECT_TRUE(heard.Flat()) << "the frame showed the tone " << (mixedAtTheFrame - kSilentFrames) * 1000 / kRate
                              << " ms after it was mixed, before the output played it";
    BASS_WASAPI_Free();
    BASS_StreamFree(source);
    BASS_StreamFree(feed.mixer);
}

TEST_F(HeardThroughWasapi, ChannelsOneTo254NameWasapiDevicesBeforeAnyOutputDevice)
{
    const DWORD before = BASS_WASAPI_GetDevice();
    // Channel 1 is device 0, read directly, whatever output device the view names.
    const Fetched device = Fetch(1, 1);
    EXPECT_EQ(device.result, FetchResult::GoOn);
    EXPECT_EQ(device.PeakBin(), ToneBin());
    EXPECT_EQ(BASS_WASAPI_GetDevice(), before);
    // Device values the simulation does not have still go on (this source never skips) and put
    // the current device back.
    for (std::uint32_t channel : {2u, 254u}) {
        EXPECT_EQ(Fetch(channel, 0).result, FetchResult::GoOn) << channel;
        EXPECT_EQ(BASS_WASAPI_GetDevice(), before) << channel;
    }
    // 255 is past the device range: a BASS channel value, here no channel at all.
    EXPECT_TRUE(Fetch(255).Flat());
}

} // namespace
} // namespace ondavix::test
