// The engine against the numbers of the BASS manual, one table per documented behaviour. Each
// case names the manual page its prediction comes from.
#include "Engine.h"
#include "ErrorState.h"
#include "FftMagnitudes.h"
#include "WasapiOutputs.h"

#include "WavBuilder.h"

#include "bassengine/bassmix.h"
#include "bassengine/basswasapi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace {

using bassengine::Engine;
using bassengine::lastError;

constexpr DWORD kFailure = 0xFFFFFFFFu;

// A sine of `hz` on every channel in the stream's own format: 8-bit unsigned, 16-bit or float.
struct Tone {
    double hz = 1000.0;
    DWORD rate = 44100;
    DWORD chans = 2;
    std::size_t sampleBytes = 4;
    double amplitude = 0.5;
    double offset = 0.0;
    std::uint64_t frame = 0;
};

DWORD BASSENGINE_CALL toneProc(HSTREAM, void* buffer, DWORD length, void* user)
{
    auto& t = *static_cast<Tone*>(user);
    const std::size_t frames = length / (t.sampleBytes * t.chans);
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (std::size_t f = 0; f < frames; ++f, ++t.frame) {
        const double v = t.offset + t.amplitude * std::sin(2.0 * std::numbers::pi * t.hz * static_cast<double>(t.frame) / t.rate);
        for (DWORD c = 0; c < t.chans; ++c, out += t.sampleBytes) {
            if (t.sampleBytes == 4) {
                const auto x = static_cast<float>(v);
                std::memcpy(out, &x, 4);
            } else if (t.sampleBytes == 2) {
                const auto x = static_cast<std::int16_t>(std::lround(v * 32767.0));
                std::memcpy(out, &x, 2);
            } else {
                *out = static_cast<std::uint8_t>(std::lround(128.0 + v * 127.0));
            }
        }
    }
    return static_cast<DWORD>(frames * t.sampleBytes * t.chans);
}

DWORD flagsFor(std::size_t sampleBytes) { return sampleBytes == 4 ? BASS_SAMPLE_FLOAT : sampleBytes == 1 ? BASS_SAMPLE_8BITS : 0; }

std::size_t peakBin(const std::vector<float>& values, std::size_t count)
{
    return static_cast<std::size_t>(std::max_element(values.begin(), values.begin() + static_cast<long>(count)) - values.begin());
}

class ManualTest : public ::testing::Test {
protected:
    static Engine::Options manualClock()
    {
        Engine::Options options;
        options.realTimeClock = false;
        return options;
    }
    void SetUp() override { ASSERT_TRUE(engine.init(0, 44100)); }

    Engine engine{manualClock()};
};

// Page BASS_CONFIG_BUFFER: the playback buffer length in ms, 10 to 5000 (capped), 500 by
// default, for channels made after the change. Page BASS_ChannelGetData: a playing channel gives
// only what is in its buffer; an FFT needing more returns the bytes it used (fewer than asked).
TEST_F(ManualTest, APlayingChannelHoldsBassConfigBufferAndServesNoMore)
{
    EXPECT_EQ(engine.getConfig(BASS_CONFIG_BUFFER), 500u);
    const struct {
        DWORD setMs;     // 0: leave the default
        DWORD bufferMs;  // what the manual says the buffer is then
        DWORD freq;
        DWORD chans;
        std::size_t sampleBytes;
    } cases[] = {
        {0, 500, 44100, 2, 2},     // 22050 frames
        {0, 500, 48000, 2, 4},     // 24000 frames
        {1000, 1000, 44100, 1, 2}, // 44100 frames: FFT32768 fits
        {5, 10, 44100, 2, 4},      // capped at 10 ms: 441 frames
        {9000, 5000, 22050, 2, 1}, // capped at 5000 ms: 110250 frames, 8-bit
        {800, 800, 44100, 2, 2},   // 35280 frames: FFT32768 fits
    };
    for (const auto& c : cases) {
        const std::string label = std::to_string(c.setMs) + " ms at " + std::to_string(c.freq) + " Hz";
        if (c.setMs != 0) {
            ASSERT_TRUE(engine.setConfig(BASS_CONFIG_BUFFER, c.setMs)) << label;
        }
        EXPECT_EQ(engine.getConfig(BASS_CONFIG_BUFFER), c.bufferMs) << label;
        Tone tone;
        tone.rate = c.freq;
        tone.chans = c.chans;
        tone.sampleBytes = c.sampleBytes;
        const HSTREAM stream = engine.streamCreate(c.freq, c.chans, flagsFor(c.sampleBytes), toneProc, &tone);
        ASSERT_NE(stream, 0u) << label;
        ASSERT_TRUE(engine.setConfig(BASS_CONFIG_BUFFER, 500)); // later changes leave it alone
        ASSERT_TRUE(engine.channelPlay(stream, FALSE));
        const std::size_t frames = std::size_t{c.bufferMs} * c.freq / 1000;
        const std::size_t frameBytes = c.chans * c.sampleBytes;
        EXPECT_EQ(engine.channelGetData(stream, nullptr, BASS_DATA_AVAILABLE), frames * frameBytes) << label;
        engine.advanceOutput(0.3); // heard and refilled
        EXPECT_EQ(engine.channelGetData(stream, nullptr, BASS_DATA_AVAILABLE), frames * frameBytes) << label;
        std::vector<float> magnitudes(16384, -1.0f);
        const DWORD used = engine.channelGetData(stream, magnitudes.data(), BASS_DATA_FFT32768);
        EXPECT_EQ(used, std::min<std::size_t>(32768, frames) * frameBytes) << label;
        if (frames >= 2048) {
            const auto bin = static_cast<std::size_t>(std::lround(1000.0 * 32768 / c.freq));
            EXPECT_NEAR(static_cast<double>(peakBin(magnitudes, 16384)), static_cast<double>(bin), 1.0) << label;
            EXPECT_NEAR(*std::max_element(magnitudes.begin(), magnitudes.end()), 0.5f, 0.1f) << label << ": the level of the tone";
        }
        std::vector<std::uint8_t> raw(frames * frameBytes + 4096);
        EXPECT_EQ(engine.channelGetData(stream, raw.data(), static_cast<DWORD>(raw.size())), frames * frameBytes) << label;
        EXPECT_EQ(engine.channelGetData(stream, nullptr, BASS_DATA_AVAILABLE), frames * frameBytes) << label << ": nothing removed";
        ASSERT_TRUE(engine.streamFree(stream));
    }
    EXPECT_FALSE(engine.setConfig(0x7777, 1));
    EXPECT_EQ(lastError(), BASS_ERROR_ILLTYPE);
    EXPECT_EQ(engine.getConfig(0x7777), kFailure);
    EXPECT_EQ(lastError(), BASS_ERROR_ILLTYPE);
}

// Mono float samples 1, 2, 3, ...: each value tells where it stands in the stream.
struct Ramp {
    float next = 1.0f;
};

DWORD BASSENGINE_CALL rampProc(HSTREAM, void* buffer, DWORD length, void* user)
{
    auto& r = *static_cast<Ramp*>(user);
    for (DWORD i = 0; i < length / 4; ++i)
        static_cast<float*>(buffer)[i] = r.next++;
    return length;
}

// Page BASS_ChannelGetData: the data of a playing channel starts with what is being heard; the
// buffer holds what is played from now on, and it is what comes out next.
TEST_F(ManualTest, APlayingChannelsDataIsWhatIsHeardNext)
{
    Ramp ramp;
    const HSTREAM stream = engine.streamCreate(44100, 1, BASS_SAMPLE_FLOAT, rampProc, &ramp);
    EXPECT_EQ(engine.channelGetData(stream, nullptr, BASS_DATA_AVAILABLE), 0u) << "nothing buffered before playing";
    ASSERT_TRUE(engine.channelPlay(stream, FALSE));
    for (const auto& [seconds, first] : {std::pair{0.0, 1.0f}, std::pair{0.1, 4411.0f}, std::pair{0.3, 17641.0f}}) {
        engine.advanceOutput(seconds);
        float frames[4] = {};
        ASSERT_EQ(engine.channelGetData(stream, frames, 16), 16u);
        EXPECT_EQ(frames[0], first) << seconds;
        EXPECT_EQ(frames[3], first + 3.0f) << seconds;
    }
}

// Page BASS_ChannelGetData (change log 2.4.13.8): an FFT of fewer frames than it needs shortens
// its window to them and adjusts the level: a tone reads the level it has.
TEST(ManualSpectrum, AShortFrameShortensTheWindowAndKeepsTheLevel)
{
    const std::size_t size = 4096;
    for (const std::size_t available : {std::size_t{4096}, std::size_t{2048}, std::size_t{1024}}) {
        // A sine centred on bin 64 of the 4096-point FFT, over `available` frames.
        std::vector<float> mono(size, 0.0f);
        for (std::size_t n = 0; n < available; ++n)
            mono[n] = 0.8f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 64.0 * static_cast<double>(n) / size));
        std::vector<float> magnitudes(size / 2);
        bassengine::computeSpectrum(mono.data(), available, 1, size, magnitudes.data());
        EXPECT_EQ(peakBin(magnitudes, size / 2), 64u) << available;
        EXPECT_NEAR(magnitudes[64], 0.8f, 0.01f) << available;
        // A window that tapers to nothing at both ends of the data: far from the tone, nothing
        // (a full-length window cut off where the data ends would leak there).
        EXPECT_LT(magnitudes[64 + 48], 0.002f) << available;
    }
}

// Page BASS_ChannelGetData: the FFT options and what they write.
TEST(ManualSpectrum, FftOptionsWriteWhatTheManualLists)
{
    const std::size_t size = 1024; // N = 512
    std::vector<float> stereo(2 * size);
    for (std::size_t n = 0; n < size; ++n) {
        stereo[2 * n] = 0.25f + 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 32.0 * static_cast<double>(n) / size));
        stereo[2 * n + 1] = 0.25f + 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 96.0 * static_cast<double>(n) / size));
    }
    const struct {
        std::uint32_t options;
        std::size_t values;
    } cases[] = {
        {0, 512},
        {bassengine::kFftNyquist, 513},
        {bassengine::kFftIndividual, 1024},
        {bassengine::kFftComplex, 2048},
        {bassengine::kFftComplex | bassengine::kFftIndividual, 4096},
        {bassengine::kFftNoWindow, 512},
        {bassengine::kFftRemoveDc, 512},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bassengine::fftOutputFloats(size, 2, c.options), c.values) << c.options;
        std::vector<float> out(c.values + 1, -5.0f);
        bassengine::computeSpectrum(stereo.data(), size, 2, size, out.data(), c.options);
        EXPECT_EQ(out[c.values], -5.0f) << c.options << ": wrote past its values";
    }
    std::vector<float> out(4096);
    bassengine::computeSpectrum(stereo.data(), size, 2, size, out.data(), bassengine::kFftIndividual);
    EXPECT_NEAR(out[32 * 2 + 0], 0.5f, 0.01f) << "left at its tone";
    EXPECT_NEAR(out[96 * 2 + 1], 0.5f, 0.01f) << "right at its tone";
    EXPECT_NEAR(out[96 * 2 + 0], 0.0f, 0.01f);
    bassengine::computeSpectrum(stereo.data(), size, 2, size, out.data(), 0);
    EXPECT_NEAR(out[0], 0.25f, 0.01f) << "the offset in bin 0";
    bassengine::computeSpectrum(stereo.data(), size, 2, size, out.data(), bassengine::kFftRemoveDc);
    EXPECT_NEAR(out[0], 0.0f, 0.01f) << "the offset removed";
    bassengine::computeSpectrum(stereo.data(), size, 2, size, out.data(), bassengine::kFftNoWindow);
    EXPECT_NEAR(out[32], 0.25f, 0.01f) << "no window: a bin-centred tone in one bin";
    EXPECT_NEAR(out[33], 0.0f, 0.01f);
    bassengine::computeSpectrum(stereo.data(), size, 2, size, out.data(), bassengine::kFftComplex);
    EXPECT_NEAR(std::hypot(out[2 * 32], out[2 * 32 + 1]), 0.25f, 0.01f) << "complex: same scale as the magnitudes";
    EXPECT_NEAR(out[2 * (size - 32)], out[2 * 32], 1e-5f) << "the upper half mirrors the lower";
    EXPECT_NEAR(out[2 * (size - 32) + 1], -out[2 * 32 + 1], 1e-5f);
}

// Page BASS_ChannelGetData: the flags, and BASS_DATA_NOREMOVE on a recording only.
TEST_F(ManualTest, DataFlagsAreAcceptedWhereTheManualSays)
{
    Tone tone;
    const HSTREAM decoder = engine.streamCreate(44100, 2, BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE, toneProc, &tone);
    const struct {
        DWORD length;
        DWORD result; // kFailure: BASS_ERROR_ILLPARAM
    } cases[] = {
        {BASS_DATA_FFT2048 | BASS_DATA_FFT_INDIVIDUAL, 2048 * 8},
        {BASS_DATA_FFT2048 | BASS_DATA_FFT_NOWINDOW | BASS_DATA_FFT_REMOVEDC, 2048 * 8},
        {BASS_DATA_FFT2048 | BASS_DATA_FFT_COMPLEX | BASS_DATA_FFT_NYQUIST, 2048 * 8},
        {800 | BASS_DATA_FIXED, 800},
        {800 | BASS_DATA_FLOAT, 800},
        {800 | BASS_DATA_FLOAT | BASS_DATA_FIXED, kFailure},
        {800 | BASS_DATA_NOREMOVE, kFailure},
        {BASS_DATA_FFT2048 | BASS_DATA_NOREMOVE, kFailure},
        {BASS_DATA_FFT2048 | 0x200, kFailure},
    };
    std::vector<float> out(32768);
    for (const auto& c : cases) {
        EXPECT_EQ(engine.channelGetData(decoder, out.data(), c.length), c.result) << std::hex << c.length;
        if (c.result == kFailure) {
            EXPECT_EQ(lastError(), BASS_ERROR_ILLPARAM) << std::hex << c.length;
        }
    }
    // 8.24 fixed point: 1.0 is 1 << 24.
    Tone dc;
    dc.amplitude = 0.0;
    dc.offset = 0.5;
    const HSTREAM constant = engine.streamCreate(44100, 1, BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE, toneProc, &dc);
    std::int32_t fixed[4] = {};
    ASSERT_EQ(engine.channelGetData(constant, fixed, 16 | BASS_DATA_FIXED), 16u);
    EXPECT_EQ(fixed[0], 1 << 23);
}

// Page BASS_ChannelGetData: a decoding channel decodes (what is read is gone), has no playback
// buffer (BASS_ERROR_NOTAVAIL); page BASS_ChannelIsActive: playing while data remains.
TEST_F(ManualTest, ADecodingChannelDecodes)
{
    struct Ramp {
        float next = 1.0f;
        float last = 10000.0f;
    } ramp;
    auto rampProc = [](HSTREAM, void* buffer, DWORD length, void* user) -> DWORD {
        auto& r = *static_cast<Ramp*>(user);
        DWORD i = 0;
        for (; i < length / 4 && r.next <= r.last; ++i)
            static_cast<float*>(buffer)[i] = r.next++;
        return i * 4 | (r.next > r.last ? BASS_STREAMPROC_END : 0);
    };
    const HSTREAM stream = engine.streamCreate(44100, 1, BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE, rampProc, &ramp);
    EXPECT_EQ(engine.channelGetData(stream, nullptr, BASS_DATA_AVAILABLE), kFailure);
    EXPECT_EQ(lastError(), BASS_ERROR_NOTAVAIL);
    float frames[4];
    for (const float first : {1.0f, 5.0f, 9.0f}) {
        EXPECT_EQ(engine.channelIsActive(stream), DWORD{BASS_ACTIVE_PLAYING});
        ASSERT_EQ(engine.channelGetData(stream, frames, 16), 16u);
        EXPECT_EQ(frames[0], first) << "what was read is gone";
    }
    std::vector<float> rest(20000);
    EXPECT_EQ(engine.channelGetData(stream, rest.data(), 80000), (10000u - 12) * 4);
    EXPECT_EQ(engine.channelIsActive(stream), DWORD{BASS_ACTIVE_STOPPED});
}

// Page BASS_ChannelIsActive: BASS_ACTIVE_PAUSED_DEVICE after BASS_Pause, resumed by BASS_Start.
TEST_F(ManualTest, BassPauseLeavesChannelsPausedWithTheDevice)
{
    Tone tone;
    const HSTREAM stream = engine.streamCreate(44100, 2, BASS_SAMPLE_FLOAT, toneProc, &tone);
    ASSERT_TRUE(engine.channelPlay(stream, FALSE));
    ASSERT_TRUE(engine.pause());
    EXPECT_EQ(engine.channelIsActive(stream), DWORD{BASS_ACTIVE_PAUSED_DEVICE});
    float before[2];
    ASSERT_EQ(engine.channelGetData(stream, before, 8), 8u);
    engine.advanceOutput(0.2);
    float after[2];
    ASSERT_EQ(engine.channelGetData(stream, after, 8), 8u);
    EXPECT_EQ(before[0], after[0]) << "nothing played while paused";
    EXPECT_FALSE(engine.channelPlay(stream, FALSE));
    EXPECT_EQ(lastError(), BASS_ERROR_START);
    ASSERT_TRUE(engine.start());
    EXPECT_EQ(engine.channelIsActive(stream), DWORD{BASS_ACTIVE_PLAYING});
}

// Page BASS_ATTRIB_MIXER_LATENCY: an attribute of a mixer with BASS_STREAM_DECODE and
// BASS_MIXER_POSEX; elsewhere BASS_ERROR_ILLTYPE (page BASS_ChannelSetAttribute).
TEST_F(ManualTest, MixerLatencyBelongsToADecodingPosExMixer)
{
    Tone tone;
    const HSTREAM source = engine.streamCreate(44100, 2, BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE, toneProc, &tone);
    const struct {
        DWORD flags;
        bool accepted;
    } cases[] = {
        {BASS_STREAM_DECODE | BASS_MIXER_POSEX, true},
        {BASS_STREAM_DECODE, false},
        {BASS_MIXER_POSEX, false},
        {0, false},
    };
    for (const auto& c : cases) {
        const HSTREAM mixer = engine.mixerStreamCreate(44100, 2, BASS_SAMPLE_FLOAT | c.flags);
        ASSERT_NE(mixer, 0u);
        EXPECT_EQ(engine.channelSetAttribute(mixer, BASS_ATTRIB_MIXER_LATENCY, 0.1f), c.accepted ? TRUE : FALSE) << c.flags;
        float value = -1.0f;
        EXPECT_EQ(engine.channelGetAttribute(mixer, BASS_ATTRIB_MIXER_LATENCY, &value), c.accepted ? TRUE : FALSE) << c.flags;
        if (!c.accepted) {
            EXPECT_EQ(lastError(), BASS_ERROR_ILLTYPE) << c.flags;
        }
        else
            EXPECT_FLOAT_EQ(value, 0.1f);
        ASSERT_TRUE(engine.mixerStreamAddChannel(mixer, source, BASS_MIXER_CHAN_BUFFER));
        EXPECT_FALSE(engine.channelSetAttribute(source, BASS_ATTRIB_MIXER_LATENCY, 0.1f)) << "a source refuses it";
        EXPECT_EQ(lastError(), BASS_ERROR_ILLTYPE);
        ASSERT_TRUE(engine.mixerChannelRemove(source));
        ASSERT_TRUE(engine.streamFree(mixer));
    }
}

// Page BASS_CONFIG_MIXER_BUFFER: 1 to 5 times BASS_CONFIG_BUFFER (as at the mixer's creation),
// else milliseconds; 2 by default; a playing mixer's at least BASS_CONFIG_BUFFER.
TEST_F(ManualTest, MixerSourceBuffersFollowBassConfigMixerBuffer)
{
    const struct {
        DWORD bufferMs;
        DWORD mixerBuffer; // 0: the default
        DWORD mixerFlags;
        std::size_t frames; // at 44100 Hz
    } cases[] = {
        {500, 0, BASS_STREAM_DECODE, 44100},    // 2 x 500 ms
        {500, 1, BASS_STREAM_DECODE, 22050},    // 1 x 500 ms
        {1000, 3, BASS_STREAM_DECODE, 132300},  // 3 x 1000 ms
        {500, 300, BASS_STREAM_DECODE, 13230},  // 300 ms
        {500, 300, 0, 22050},                   // raised to the playing mixer's 500 ms
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(engine.setConfig(BASS_CONFIG_BUFFER, c.bufferMs));
        ASSERT_TRUE(engine.setConfig(BASS_CONFIG_MIXER_BUFFER, c.mixerBuffer == 0 ? 2 : c.mixerBuffer));
        const HSTREAM mixer = engine.mixerStreamCreate(44100, 1, BASS_SAMPLE_FLOAT | c.mixerFlags);
        ASSERT_TRUE(engine.setConfig(BASS_CONFIG_BUFFER, 500)); // the mixer's creation counts
        Tone tone;
        tone.chans = 1;
        const HSTREAM source = engine.streamCreate(44100, 1, BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE, toneProc, &tone);
        ASSERT_TRUE(engine.mixerStreamAddChannel(mixer, source, BASS_MIXER_CHAN_BUFFER));
        if (c.mixerFlags & BASS_STREAM_DECODE) {
            std::vector<float> mixed(200000);
            ASSERT_EQ(engine.channelGetData(mixer, mixed.data(), 200000 * 4), 800000u);
        } else {
            ASSERT_TRUE(engine.channelPlay(mixer, FALSE));
            for (int i = 0; i < 10; ++i)
                engine.advanceOutput(0.5);
        }
        EXPECT_EQ(engine.mixerChannelGetData(source, nullptr, BASS_DATA_AVAILABLE), c.frames * 4) << c.mixerBuffer;
        ASSERT_TRUE(engine.streamFree(mixer));
        ASSERT_TRUE(engine.streamFree(source));
    }
    ASSERT_TRUE(engine.setConfig(BASS_CONFIG_MIXER_BUFFER, 2));
}

// Page BASS_Mixer_ChannelGetData: without a latency, a decoding mixer's source gives its most
// recent data; with BASS_ATTRIB_MIXER_LATENCY, the data that long before.
TEST_F(ManualTest, MixerSourceDataIsTheMostRecentWithoutLatency)
{
    Ramp ramp;
    const HSTREAM mixer = engine.mixerStreamCreate(44100, 1, BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE | BASS_MIXER_POSEX);
    const HSTREAM source = engine.streamCreate(44100, 1, BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE, rampProc, &ramp);
    ASSERT_TRUE(engine.mixerStreamAddChannel(mixer, source, BASS_MIXER_CHAN_BUFFER));
    std::vector<float> mixed(10000);
    ASSERT_EQ(engine.channelGetData(mixer, mixed.data(), 40000), 40000u);
    for (const auto& [latency, last] : {std::pair{0.0f, 10000.0f}, std::pair{0.01f, 9559.0f}}) {
        ASSERT_TRUE(engine.channelSetAttribute(mixer, BASS_ATTRIB_MIXER_LATENCY, latency));
        float frames[4];
        ASSERT_EQ(engine.mixerChannelGetData(source, frames, 16), 16u);
        EXPECT_EQ(frames[3], last) << latency;
    }
}

// Pages BASS_ATTRIB_SPLIT_ASYNCBUFFER, BASS_CONFIG_SPLIT_BUFFER: a splitter takes data from its
// source when it needs it, the buffer is kept as empty as possible (the splitter furthest ahead
// has nothing available), and it is BASS_CONFIG_SPLIT_BUFFER long (2000 ms by default).
TEST_F(ManualTest, SplittersTakeWhatTheyNeedAndShareABoundedBuffer)
{
    const struct {
        DWORD splitMs; // 0: the default
        std::size_t capacityFrames;
    } cases[] = {{0, 88200}, {500, 22050}};
    for (const auto& c : cases) {
        if (c.splitMs != 0) {
            ASSERT_TRUE(engine.setConfig(BASS_CONFIG_SPLIT_BUFFER, c.splitMs));
        }
        Tone tone;
        tone.chans = 1;
        const HSTREAM source = engine.streamCreate(44100, 1, BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE, toneProc, &tone);
        const HSTREAM ahead = engine.splitStreamCreate(source, BASS_STREAM_DECODE, nullptr);
        const HSTREAM behind = engine.splitStreamCreate(source, BASS_STREAM_DECODE, nullptr);
        std::vector<float> data(4096);
        ASSERT_EQ(engine.channelGetData(ahead, data.data(), 4096 * 4), 4096u * 4);
        EXPECT_EQ(tone.frame, 4096u) << "only what the splitter needed was taken";
        EXPECT_EQ(engine.splitStreamGetAvailable(ahead), 0u);
        EXPECT_EQ(engine.splitStreamGetAvailable(behind), 4096u * 4);
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(engine.channelGetData(ahead, data.data(), 4096 * 4), 4096u * 4);
        EXPECT_EQ(engine.splitStreamGetAvailable(behind), c.capacityFrames * 4) << "the one behind lost the oldest";
        ASSERT_TRUE(engine.streamFree(behind));
        ASSERT_TRUE(engine.streamFree(ahead));
        ASSERT_TRUE(engine.streamFree(source));
    }
    ASSERT_TRUE(engine.setConfig(BASS_CONFIG_SPLIT_BUFFER, 2000));
}

// Page BASS_SAMPLE / BASS_ChannelGetData: 8-bit samples are unsigned, one byte each; the raw data
// is in the channel's format, and the FFT works on it.
TEST_F(ManualTest, EightBitChannels)
{
    Tone tone;
    tone.sampleBytes = 1;
    const HSTREAM stream = engine.streamCreate(44100, 2, BASS_SAMPLE_8BITS | BASS_STREAM_DECODE, toneProc, &tone);
    ASSERT_NE(stream, 0u);
    BASS_CHANNELINFO info{};
    ASSERT_TRUE(engine.channelGetInfo(stream, &info));
    EXPECT_TRUE(info.flags & BASS_SAMPLE_8BITS);
    EXPECT_EQ(engine.channelBytes2Seconds(stream, 88200), 1.0);
    std::vector<std::uint8_t> raw(1000);
    ASSERT_EQ(engine.channelGetData(stream, raw.data(), 1000), 1000u);
    EXPECT_EQ(raw[0], 128u) << "silence is 128";
    std::vector<float> magnitudes(2048);
    EXPECT_EQ(engine.channelGetData(stream, magnitudes.data(), BASS_DATA_FFT4096), 4096u * 2);
    EXPECT_EQ(peakBin(magnitudes, 2048), 93u);

    const HSTREAM push = engine.streamCreate(8000, 1, BASS_SAMPLE_8BITS | BASS_STREAM_DECODE, STREAMPROC_PUSH, nullptr);
    const std::uint8_t samples[] = {0, 64, 128, 255};
    EXPECT_EQ(engine.streamPutData(push, samples, 4), 4u);
    float asFloat[4] = {};
    ASSERT_EQ(engine.channelGetData(push, asFloat, 16 | BASS_DATA_FLOAT), 16u);
    EXPECT_EQ(asFloat[0], -1.0f);
    EXPECT_EQ(asFloat[2], 0.0f);

    std::vector<std::uint8_t> pcm(2 * 4096);
    for (std::size_t i = 0; i < 4096; ++i)
        pcm[2 * i] = pcm[2 * i + 1] = static_cast<std::uint8_t>(std::lround(128.0 + 100.0 * std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(i) / 44100.0)));
    bassengine_test::WavSpec format;
    format.bits = 8;
    const auto file = bassengine_test::makeWav(format, pcm);
    for (const DWORD flags : {DWORD{BASS_SAMPLE_8BITS}, DWORD{0}}) {
        const HSTREAM wav = engine.streamCreateFile(true, file.data(), 0, file.size(), flags | BASS_STREAM_DECODE);
        ASSERT_NE(wav, 0u) << lastError();
        ASSERT_TRUE(engine.channelGetInfo(wav, &info));
        EXPECT_EQ(info.origres, 8u);
        EXPECT_EQ(engine.channelGetData(wav, magnitudes.data(), BASS_DATA_FFT4096), 4096u * 2 * (flags ? 1 : 2));
        EXPECT_EQ(peakBin(magnitudes, 2048), 93u);
    }
}

template <typename Condition>
bool waitFor(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Pages BASS_RecordStart, BASS_ChannelGetData: without a RECORDPROC a recording is read oldest
// first, each read removes what it returned; BASS_DATA_NOREMOVE keeps it; a NULL buffer discards;
// 0 Hz / 0 channels take the device's own format (the test signals': 44100 Hz stereo, ours).
TEST_F(ManualTest, ARecordingWithoutAProcedureIsReadOldestFirst)
{
    BASS_DEVICEINFO device{};
    DWORD sweep = 0;
    while (engine.recordGetDeviceInfo(sweep, &device) && std::string(device.name) != "Test signal: sweep")
        ++sweep;
    ASSERT_TRUE(engine.recordInit(static_cast<int>(sweep)));
    for (const DWORD format : {DWORD{BASS_SAMPLE_FLOAT}, DWORD{BASS_SAMPLE_8BITS}}) {
        const HRECORD recording = engine.recordStart(0, 0, format, nullptr, nullptr);
        ASSERT_NE(recording, 0u) << lastError();
        BASS_CHANNELINFO info{};
        ASSERT_TRUE(engine.channelGetInfo(recording, &info));
        EXPECT_EQ(info.freq, 44100u);
        EXPECT_EQ(info.chans, 2u);
        const std::size_t frameBytes = format == BASS_SAMPLE_FLOAT ? 8 : 2;
        ASSERT_TRUE(waitFor([&] { return engine.channelGetData(recording, nullptr, BASS_DATA_AVAILABLE) >= 8192 * frameBytes; }));
        std::vector<std::uint8_t> kept(4096 * frameBytes);
        std::vector<std::uint8_t> again(kept.size());
        ASSERT_EQ(engine.channelGetData(recording, kept.data(), static_cast<DWORD>(kept.size()) | BASS_DATA_NOREMOVE), kept.size());
        ASSERT_EQ(engine.channelGetData(recording, again.data(), static_cast<DWORD>(again.size())), again.size());
        EXPECT_EQ(kept, again) << "NOREMOVE kept the oldest; the next read returned it and removed it";
        ASSERT_EQ(engine.channelGetData(recording, again.data(), static_cast<DWORD>(again.size())), again.size());
        EXPECT_NE(kept, again) << "what was read is gone";
        const DWORD held = engine.channelGetData(recording, nullptr, BASS_DATA_AVAILABLE);
        EXPECT_EQ(engine.channelGetData(recording, nullptr, held), held) << "NULL discards";
        EXPECT_LT(engine.channelGetData(recording, nullptr, BASS_DATA_AVAILABLE), held);
        std::vector<float> magnitudes(1024);
        ASSERT_TRUE(waitFor([&] { return engine.channelGetData(recording, nullptr, BASS_DATA_AVAILABLE) >= 2048 * frameBytes; }));
        EXPECT_EQ(engine.channelGetData(recording, magnitudes.data(), BASS_DATA_FFT2048), 2048u * frameBytes);
        ASSERT_TRUE(engine.channelStop(recording));
    }
    ASSERT_TRUE(engine.recordFree());
}

// Page BASS_WASAPI_Init: BASS_WASAPI_GetData needs BASS_WASAPI_BUFFER (else BASS_ERROR_NOTAVAIL);
// page BASS_WASAPI_INFO: its data is float at the device's rate and channels.
TEST(ManualWasapi, GetDataNeedsDoubleBuffering)
{
    static int error = 0;
    bassengine::WasapiOutputs outputs([](int code) { error = code; });
    outputs.setManualClock(true);
    auto silence = [](void* buffer, DWORD length, void*) -> DWORD {
        std::memset(buffer, 0, length);
        return length;
    };
    for (const DWORD flags : {DWORD{0}, DWORD{BASS_WASAPI_BUFFER}}) {
        ASSERT_TRUE(outputs.init(-1, 0, 0, flags, 0.1f, 0.0f, silence, nullptr));
        ASSERT_TRUE(outputs.start());
        outputs.advance(0, 0.05);
        std::vector<float> magnitudes(2048);
        EXPECT_EQ(outputs.getData(nullptr, BASS_DATA_AVAILABLE), 4800u * 8) << "the device's buffer, either way";
        const DWORD result = outputs.getData(magnitudes.data(), BASS_DATA_FFT4096);
        if (flags & BASS_WASAPI_BUFFER) {
            EXPECT_EQ(result, 2400u * 8) << "50 ms played at 48000 Hz stereo float";
        } else {
            EXPECT_EQ(result, kFailure);
            EXPECT_EQ(error, BASS_ERROR_NOTAVAIL);
        }
        ASSERT_TRUE(outputs.free());
    }
}

} // namespace
