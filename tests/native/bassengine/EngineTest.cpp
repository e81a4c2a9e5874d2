#include "Engine.h"
#include "ErrorState.h"

#include "WavBuilder.h"

#include "bassengine/bassmix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace {

using bassengine::Engine;
using bassengine::lastError;

constexpr DWORD kFailure = 0xFFFFFFFFu;

// A stream procedure: a sine of `hz` on every channel, 16-bit or float, endless unless
// `framesLeft` runs out.
struct Sine {
    double hz = 1000.0;
    DWORD rate = 44100;
    DWORD chans = 2;
    bool isFloat = true;
    std::uint64_t frame = 0;
    std::int64_t framesLeft = -1;
};

DWORD BASSENGINE_CALL sineProc(HSTREAM, void* buffer, DWORD length, void* user)
{
    auto& s = *static_cast<Sine*>(user);
    const std::size_t sampleBytes = s.isFloat ? 4 : 2;
    std::size_t frames = length / (sampleBytes * s.chans);
    bool end = false;
    if (s.framesLeft >= 0 && static_cast<std::int64_t>(frames) >= s.framesLeft) {
        frames = static_cast<std::size_t>(s.framesLeft);
        end = true;
    }
    for (std::size_t f = 0; f < frames; ++f, ++s.frame) {
        const double v = std::sin(2.0 * std::numbers::pi * s.hz * static_cast<double>(s.frame % s.rate) / s.rate);
        for (DWORD c = 0; c < s.chans; ++c) {
            if (s.isFloat) {
                const auto x = static_cast<float>(v);
                std::memcpy(static_cast<char*>(buffer) + (f * s.chans + c) * 4, &x, 4);
            } else {
                const auto x = static_cast<std::int16_t>(v * 32767.0);
                std::memcpy(static_cast<char*>(buffer) + (f * s.chans + c) * 2, &x, 2);
            }
        }
    }
    if (s.framesLeft >= 0)
        s.framesLeft -= static_cast<std::int64_t>(frames);
    const auto bytes = static_cast<DWORD>(frames * sampleBytes * s.chans);
    return end ? bytes | BASS_STREAMPROC_END : bytes;
}

std::size_t peakBin(const std::vector<float>& magnitudes, std::size_t count)
{
    return static_cast<std::size_t>(std::max_element(magnitudes.begin(), magnitudes.begin() + static_cast<long>(count)) - magnitudes.begin());
}

class EngineTest : public ::testing::Test {
protected:
    static Engine::Options manualClock()
    {
        Engine::Options options;
        options.realTimeClock = false;
        return options;
    }
    void SetUp() override { ASSERT_TRUE(engine.init(-1, 44100)); }

    Engine engine{manualClock()};
};

TEST_F(EngineTest, EveryFftSizeReturnsItsCountAndFindsTheTone)
{
    for (bool isFloat : {true, false}) {
        Sine sine;
        sine.isFloat = isFloat;
        const HSTREAM stream = engine.streamCreate(44100, 2, BASS_STREAM_DECODE | (isFloat ? BASS_SAMPLE_FLOAT : 0), sineProc, &sine);
        ASSERT_NE(stream, 0u);
        for (DWORD i = 0; i < 8; ++i) {
            const std::size_t n = std::size_t{128} << i;
            std::vector<float> magnitudes(n + 1, -7.0f);
            const DWORD result = engine.channelGetData(stream, magnitudes.data(), BASS_DATA_FFT256 + i);
            EXPECT_EQ(result, 2 * n * 2 * (isFloat ? 4 : 2)) << n;
            EXPECT_EQ(magnitudes[n], -7.0f) << "wrote past " << n << " values";
            const auto expectedBin = static_cast<std::size_t>(std::lround(1000.0 * 2.0 * static_cast<double>(n) / 44100.0));
            EXPECT_EQ(peakBin(magnitudes, n), expectedBin) << n;
        }
    }
}

TEST_F(EngineTest, AvailableTracksAPlayingPausedAndStoppedStream)
{
    Sine sine;
    sine.isFloat = false;
    const HSTREAM stream = engine.streamCreate(44100, 2, 0, sineProc, &sine);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(engine.channelGetData(stream, nullptr, BASS_DATA_AVAILABLE), 0u);
    EXPECT_EQ(engine.channelIsActive(stream), DWORD{BASS_ACTIVE_STOPPED});

    ASSERT_TRUE(engine.channelPlay(stream, FALSE));
    const DWORD full = engine.channelGetData(stream, nullptr, BASS_DATA_AVAILABLE);
    EXPECT_EQ(full, 22050u * 4); // half a second of 16-bit stereo
    EXPECT_EQ(engine.channelIsActive(stream), DWORD{BASS_ACTIVE_PLAYING});
    engine.advanceOutput(0.9);
    EXPECT_EQ(engine.channelGetData(stream, nullptr, BASS_DATA_AVAILABLE), full);
    std::vector<float> magnitudes(2048);
    EXPECT_EQ(engine.channelGetData(stream, magnitudes.data(), BASS_DATA_FFT4096), 4096u * 4);
    EXPECT_EQ(peakBin(magnitudes, 2048), 93u); // 1 kHz at 44100 / 4096 Hz a bin

    ASSERT_TRUE(engine.channelPause(stream));
    EXPECT_EQ(engine.channelIsActive(stream), DWORD{BASS_ACTIVE_PAUSED});
    engine.advanceOutput(0.3);
    EXPECT_EQ(engine.channelGetData(stream, nullptr, BASS_DATA_AVAILABLE), full);
    EXPECT_FALSE(engine.channelPause(stream));
    EXPECT_EQ(lastError(), BASS_ERROR_ALREADY);

    ASSERT_TRUE(engine.channelPlay(stream, FALSE));
    engine.advanceOutput(0.2);
    EXPECT_EQ(engine.channelGetData(stream, nullptr, BASS_DATA_AVAILABLE), full);

    ASSERT_TRUE(engine.channelStop(stream));
    EXPECT_EQ(engine.channelGetData(stream, nullptr, BASS_DATA_AVAILABLE), 0u);
    EXPECT_EQ(engine.channelIsActive(stream), DWORD{BASS_ACTIVE_STOPPED});
}

TEST_F(EngineTest, AFiniteStreamDrainsAndStops)
{
    Sine sine;
    sine.framesLeft = 4410;
    const HSTREAM stream = engine.streamCreate(44100, 2, BASS_SAMPLE_FLOAT, sineProc, &sine);
    ASSERT_TRUE(engine.channelPlay(stream, FALSE));
    EXPECT_EQ(engine.channelGetData(stream, nullptr, BASS_DATA_AVAILABLE), 4410u * 8);
    engine.advanceOutput(0.05);
    EXPECT_EQ(engine.channelIsActive(stream), DWORD{BASS_ACTIVE_PLAYING});
    engine.advanceOutput(0.06);
    EXPECT_EQ(engine.channelIsActive(stream), DWORD{BASS_ACTIVE_STOPPED});
    EXPECT_EQ(engine.channelGetData(stream, nullptr, BASS_DATA_AVAILABLE), 0u);
}

TEST_F(EngineTest, DecodingChannelsHaveNoPlaybackBufferAndEnd)
{
    Sine sine;
    sine.framesLeft = 1000;
    const HSTREAM stream = engine.streamCreate(44100, 2, BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE, sineProc, &sine);
    // Page BASS_ChannelGetData: BASS_DATA_AVAILABLE cannot be used with a decoding channel.
    EXPECT_EQ(engine.channelGetData(stream, nullptr, BASS_DATA_AVAILABLE), kFailure);
    EXPECT_EQ(lastError(), BASS_ERROR_NOTAVAIL);
    EXPECT_FALSE(engine.channelPlay(stream, FALSE));
    EXPECT_EQ(lastError(), BASS_ERROR_DECODE);
    std::vector<float> samples(4000);
    EXPECT_EQ(engine.channelGetData(stream, samples.data(), 4000 * 4), 1000u * 8);
    EXPECT_EQ(engine.channelIsActive(stream), DWORD{BASS_ACTIVE_STOPPED});
    EXPECT_EQ(engine.channelGetData(stream, samples.data(), 4000 * 4), kFailure);
    EXPECT_EQ(lastError(), BASS_ERROR_ENDED);
}

TEST_F(EngineTest, PushStreamsQueueWhatIsPut)
{
    const HSTREAM stream = engine.streamCreate(44100, 1, BASS_STREAM_DECODE, STREAMPROC_PUSH, nullptr);
    ASSERT_NE(stream, 0u);
    const std::int16_t samples[] = {100, 200, 300, 400};
    EXPECT_EQ(engine.streamPutData(stream, samples, sizeof samples), 8u);
    EXPECT_EQ(engine.streamPutData(stream, samples, 3), kFailure); // half a sample
    EXPECT_EQ(lastError(), BASS_ERROR_ILLPARAM);
    std::int16_t out[8] = {};
    EXPECT_EQ(engine.channelGetData(stream, out, 6), 6u);
    EXPECT_EQ(out[2], 300);
    EXPECT_EQ(engine.streamPutData(stream, nullptr, BASS_STREAMPROC_END), 2u);
    EXPECT_EQ(engine.channelGetData(stream, out, 16), 2u);
    EXPECT_EQ(engine.channelIsActive(stream), DWORD{BASS_ACTIVE_STOPPED});
    EXPECT_EQ(engine.streamPutData(stream, samples, 2), kFailure);
    EXPECT_EQ(lastError(), BASS_ERROR_ENDED);
    Sine sine;
    const HSTREAM notPush = engine.streamCreate(44100, 2, BASS_STREAM_DECODE, sineProc, &sine);
    EXPECT_EQ(engine.streamPutData(notPush, samples, 4), kFailure);
    EXPECT_EQ(lastError(), BASS_ERROR_NOTAVAIL);
}

TEST_F(EngineTest, WavFilesFromMemoryAndFromDisk)
{
    std::vector<float> tone(2 * 8192);
    for (std::size_t i = 0; i < 8192; ++i)
        tone[2 * i] = tone[2 * i + 1] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(i) / 44100.0));
    for (bool fileIsFloat : {false, true}) {
        bassengine_test::WavSpec wav;
        wav.format = fileIsFloat ? 3 : 1;
        wav.bits = fileIsFloat ? 32 : 16;
        const auto file = bassengine_test::makeWav(wav, bassengine_test::sampleBytes(tone, fileIsFloat));
        for (DWORD flags : {DWORD{0}, DWORD{BASS_SAMPLE_FLOAT}}) {
            const HSTREAM stream = engine.streamCreateFile(true, file.data(), 0, file.size(), flags | BASS_STREAM_DECODE);
            ASSERT_NE(stream, 0u) << lastError();
            BASS_CHANNELINFO info{};
            ASSERT_TRUE(engine.channelGetInfo(stream, &info));
            EXPECT_EQ(info.freq, 44100u);
            EXPECT_EQ(info.chans, 2u);
            EXPECT_EQ((info.flags & BASS_SAMPLE_FLOAT) != 0, flags == BASS_SAMPLE_FLOAT); // the flags decide
            EXPECT_EQ(info.origres, fileIsFloat ? DWORD{BASS_ORIGRES_FLOAT | 32} : 16u);
            EXPECT_EQ(engine.channelBytes2Seconds(stream, 44100u * info.chans * (flags ? 4 : 2)), 1.0);
            std::vector<float> magnitudes(4096);
            EXPECT_EQ(engine.channelGetData(stream, magnitudes.data(), BASS_DATA_FFT8192), 8192u * 2 * (flags ? 4 : 2));
            EXPECT_EQ(peakBin(magnitudes, 4096), 186u);
            EXPECT_NEAR(*std::max_element(magnitudes.begin(), magnitudes.end()), 0.5f, 0.1f);
            EXPECT_EQ(engine.channelGetData(stream, magnitudes.data(), BASS_DATA_FFT256), kFailure);
            EXPECT_EQ(lastError(), BASS_ERROR_ENDED);
            EXPECT_TRUE(engine.streamFree(stream));
        }
    }

    bassengine_test::WavSpec wav;
    const auto file = bassengine_test::makeWav(wav, bassengine_test::sampleBytes(tone, false));
    const std::string path = ::testing::TempDir() + "bassengine_tone.wav";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    const HSTREAM fromDisk = engine.streamCreateFile(false, path.c_str(), 0, 0, 0);
    ASSERT_NE(fromDisk, 0u);
    BASS_CHANNELINFO info{};
    ASSERT_TRUE(engine.channelGetInfo(fromDisk, &info));
    ASSERT_NE(info.filename, nullptr);
    EXPECT_EQ(std::string(info.filename), path);
    std::remove(path.c_str());

    const char text[] = "this is not a wave file at all";
    EXPECT_EQ(engine.streamCreateFile(false, "/nonexistent/bassengine.wav", 0, 0, 0), 0u);
    EXPECT_EQ(lastError(), BASS_ERROR_FILEOPEN);
    EXPECT_EQ(engine.streamCreateFile(true, text, 0, sizeof text, 0), 0u);
    EXPECT_EQ(lastError(), BASS_ERROR_FILEFORM);
    const auto twentyFour = bassengine_test::makeWav({1, 1, 2, 8000, 24, false}, std::vector<std::uint8_t>(9));
    EXPECT_EQ(engine.streamCreateFile(true, twentyFour.data(), 0, twentyFour.size(), 0), 0u);
    EXPECT_EQ(lastError(), BASS_ERROR_FORMAT);
    EXPECT_EQ(engine.streamCreateFile(true, nullptr, 0, 10, 0), 0u);
    EXPECT_EQ(lastError(), BASS_ERROR_ILLPARAM);
}

TEST_F(EngineTest, MixerSourcesServeWhatTheMixerTook)
{
    // A ramp makes positions visible: sample value = frame number / 1e6.
    struct Ramp {
        std::uint64_t frame = 0;
    } ramp;
    auto rampProc = [](HSTREAM, void* buffer, DWORD length, void* user) -> DWORD {
        auto& r = *static_cast<Ramp*>(user);
        auto* out = static_cast<float*>(buffer);
        for (DWORD i = 0; i < length / 4; ++i)
            out[i] = static_cast<float>(r.frame++) / 1e6f;
        return length;
    };
    // BASS_MIXER_POSEX: the decoding mixer can take BASS_ATTRIB_MIXER_LATENCY.
    const HSTREAM mixer = engine.mixerStreamCreate(44100, 1, BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE | BASS_MIXER_POSEX);
    const HSTREAM source = engine.streamCreate(44100, 1, BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE, rampProc, &ramp);
    Sine sine;
    const HSTREAM unbuffered = engine.streamCreate(44100, 2, BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE, sineProc, &sine);
    const HSTREAM playing = engine.streamCreate(44100, 2, BASS_SAMPLE_FLOAT, sineProc, &sine);
    ASSERT_TRUE(engine.mixerStreamAddChannel(mixer, source, BASS_MIXER_CHAN_BUFFER));
    ASSERT_TRUE(engine.mixerStreamAddChannel(mixer, unbuffered, 0));
    EXPECT_FALSE(engine.mixerStreamAddChannel(mixer, playing, 0));
    EXPECT_EQ(lastError(), BASS_ERROR_DECODE);
    EXPECT_FALSE(engine.mixerStreamAddChannel(mixer, source, 0));
    EXPECT_EQ(lastError(), BASS_ERROR_ALREADY);
    EXPECT_EQ(engine.mixerChannelGetMixer(source), mixer);

    std::vector<float> mixed(10000);
    ASSERT_EQ(engine.channelGetData(mixer, mixed.data(), 10000 * 4), 40000u);
    EXPECT_EQ(engine.mixerChannelGetData(source, nullptr, BASS_DATA_AVAILABLE), 40000u);

    float newest[4];
    ASSERT_EQ(engine.mixerChannelGetData(source, newest, 16), 16u);
    EXPECT_FLOAT_EQ(newest[3], 9999 / 1e6f);
    // With a latency the data heard that long ago comes back (100 frames = 1/441 s). It is the
    // mixer's attribute: a source refuses it.
    EXPECT_FALSE(engine.channelSetAttribute(source, BASS_ATTRIB_MIXER_LATENCY, 100.0f / 44100.0f));
    EXPECT_EQ(lastError(), BASS_ERROR_ILLTYPE);
    ASSERT_TRUE(engine.channelSetAttribute(mixer, BASS_ATTRIB_MIXER_LATENCY, 100.0f / 44100.0f));
    ASSERT_EQ(engine.mixerChannelGetData(source, newest, 16), 16u);
    EXPECT_NEAR(newest[3], 9899 / 1e6f, 1.5e-6f);

    std::vector<float> magnitudes(1024);
    EXPECT_EQ(engine.mixerChannelGetData(source, magnitudes.data(), BASS_DATA_FFT2048), 2048u * 4);

    EXPECT_EQ(engine.mixerChannelGetData(unbuffered, magnitudes.data(), BASS_DATA_FFT2048), kFailure);
    EXPECT_EQ(lastError(), BASS_ERROR_NOTAVAIL);
    EXPECT_EQ(engine.mixerChannelGetData(playing, magnitudes.data(), BASS_DATA_FFT2048), kFailure);
    EXPECT_EQ(lastError(), BASS_ERROR_HANDLE);
    EXPECT_EQ(engine.mixerChannelGetData(mixer, magnitudes.data(), BASS_DATA_FFT2048), kFailure);
    EXPECT_EQ(lastError(), BASS_ERROR_HANDLE);

    ASSERT_TRUE(engine.streamFree(mixer));
    EXPECT_EQ(engine.mixerChannelGetData(source, magnitudes.data(), BASS_DATA_FFT2048), kFailure);
    EXPECT_EQ(lastError(), BASS_ERROR_HANDLE);
}

TEST_F(EngineTest, SplittersShareTheSourceBuffer)
{
    Sine sine;
    sine.isFloat = false;
    const HSTREAM source = engine.streamCreate(44100, 2, BASS_STREAM_DECODE, sineProc, &sine);
    const HSTREAM a = engine.splitStreamCreate(source, BASS_STREAM_DECODE, nullptr);
    const HSTREAM b = engine.splitStreamCreate(source, BASS_STREAM_DECODE, nullptr);
    const int leftOnly[] = {0, -1};
    const HSTREAM mono = engine.splitStreamCreate(source, BASS_STREAM_DECODE, leftOnly);
    ASSERT_NE(a, 0u);
    ASSERT_NE(mono, 0u);
    EXPECT_EQ(engine.splitStreamGetSource(a), source);
    EXPECT_EQ(engine.splitStreamGetSource(source), 0u);
    EXPECT_EQ(lastError(), BASS_ERROR_HANDLE);
    EXPECT_EQ(engine.splitStreamGetAvailable(a), 0u);

    std::vector<std::uint8_t> buffer(4096);
    ASSERT_EQ(engine.channelGetData(a, buffer.data(), 4096), 4096u);
    EXPECT_EQ(engine.splitStreamGetAvailable(a), 0u);
    EXPECT_EQ(engine.splitStreamGetAvailable(b), 4096u);
    EXPECT_EQ(engine.splitStreamGetAvailable(mono), 2048u); // one channel of the same frames
    EXPECT_EQ(engine.splitStreamGetAvailable(source), 4096u);
    ASSERT_EQ(engine.channelGetData(b, buffer.data(), 1024), 1024u);
    EXPECT_EQ(engine.splitStreamGetAvailable(b), 3072u);

    std::vector<float> magnitudes(1024);
    EXPECT_EQ(engine.channelGetData(mono, magnitudes.data(), BASS_DATA_FFT2048), 2048u * 2);
    EXPECT_EQ(peakBin(magnitudes, 1024), 46u);

    const int badMap[] = {2, -1};
    EXPECT_EQ(engine.splitStreamCreate(source, BASS_STREAM_DECODE, badMap), 0u);
    EXPECT_EQ(lastError(), BASS_ERROR_ILLPARAM);
    const HSTREAM playing = engine.streamCreate(44100, 2, 0, sineProc, &sine);
    EXPECT_EQ(engine.splitStreamCreate(playing, 0, nullptr), 0u);
    EXPECT_EQ(lastError(), BASS_ERROR_DECODE);
    EXPECT_EQ(engine.splitStreamGetAvailable(playing), kFailure);
    EXPECT_EQ(lastError(), BASS_ERROR_HANDLE);
}

struct RecordLog {
    std::atomic<int> calls{0};
    std::atomic<DWORD> bytes{0};
    std::thread::id thread;
    std::atomic<int> stopAfter{1000000};
};

BOOL BASSENGINE_CALL recordProc(HRECORD, const void*, DWORD length, void* user)
{
    auto& log = *static_cast<RecordLog*>(user);
    if (log.calls == 0)
        log.thread = std::this_thread::get_id();
    log.bytes = length;
    return ++log.calls < log.stopAfter ? TRUE : FALSE;
}

template <typename Condition>
bool waitFor(Condition condition, std::chrono::milliseconds limit = std::chrono::milliseconds(5000))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST_F(EngineTest, TestSignalRecordingsDeliverOnTheirOwnThread)
{
    BASS_DEVICEINFO info{};
    DWORD tones = kFailure;
    DWORD count = 0;
    for (; engine.recordGetDeviceInfo(count, &info); ++count)
        if (std::string(info.name) == "Test signal: tones")
            tones = count;
    EXPECT_EQ(lastError(), BASS_ERROR_DEVICE);
    ASSERT_NE(tones, kFailure);
    ASSERT_TRUE(engine.recordGetDeviceInfo(count - 1, &info));
    EXPECT_STREQ(info.name, "Test signal: sweep");
    EXPECT_EQ(engine.recordStart(44100, 2, BASS_SAMPLE_FLOAT, recordProc, nullptr), 0u);
    EXPECT_EQ(lastError(), BASS_ERROR_INIT);

    ASSERT_TRUE(engine.recordInit(static_cast<int>(tones)));
    EXPECT_FALSE(engine.recordInit(static_cast<int>(tones)));
    EXPECT_EQ(lastError(), BASS_ERROR_ALREADY);
    ASSERT_TRUE(engine.recordGetDeviceInfo(tones, &info));
    EXPECT_TRUE(info.flags & BASS_DEVICE_INIT);

    RecordLog log;
    log.stopAfter = 3;
    const HRECORD recording = engine.recordStart(44100, 2, BASS_SAMPLE_FLOAT, recordProc, &log);
    ASSERT_NE(recording, 0u);
    BASS_CHANNELINFO channel{};
    ASSERT_TRUE(engine.channelGetInfo(recording, &channel));
    EXPECT_EQ(channel.freq, 44100u);
    EXPECT_EQ(channel.chans, 2u);
    EXPECT_TRUE(channel.flags & BASS_SAMPLE_FLOAT);
    EXPECT_EQ(engine.channelIsActive(recording), DWORD{BASS_ACTIVE_PLAYING});

    ASSERT_TRUE(waitFor([&] { return log.calls >= 3; }));
    EXPECT_NE(log.thread, std::this_thread::get_id());
    EXPECT_EQ(log.bytes.load(), 4410u * 8); // the default period of 100 ms
    // With a procedure: available is the recent data held (three periods at least by now), and
    // reading removes nothing (BASS_DATA_NOREMOVE is automatic).
    EXPECT_GE(engine.channelGetData(recording, nullptr, BASS_DATA_AVAILABLE), 3u * 4410 * 8);
    std::vector<float> magnitudes(1024);
    EXPECT_EQ(engine.channelGetData(recording, magnitudes.data(), BASS_DATA_FFT2048), 2048u * 8);
    EXPECT_EQ(engine.channelGetData(recording, magnitudes.data(), BASS_DATA_FFT2048), 2048u * 8);
    EXPECT_EQ(peakBin(magnitudes, 1024), 20u); // 440 Hz, the loudest tone
    // Returning FALSE stopped it.
    ASSERT_TRUE(waitFor([&] { return engine.channelIsActive(recording) == BASS_ACTIVE_STOPPED; }));
    EXPECT_EQ(log.calls.load(), 3);

    RecordLog second;
    const HRECORD again = engine.recordStart(48000, 1, 0, recordProc, &second);
    ASSERT_NE(again, 0u);
    ASSERT_TRUE(waitFor([&] { return second.calls >= 1; }));
    EXPECT_EQ(second.bytes.load(), 4800u * 2);
    ASSERT_TRUE(engine.recordFree());
    EXPECT_EQ(engine.channelIsActive(again), DWORD{BASS_ACTIVE_STOPPED});
    EXPECT_EQ(lastError(), BASS_ERROR_HANDLE);
    EXPECT_FALSE(engine.recordSetDevice(tones));
    EXPECT_EQ(lastError(), BASS_ERROR_INIT);
}

TEST_F(EngineTest, BadHandlesAndBadFlagsGiveErrorCodes)
{
    Sine sine;
    const HSTREAM freed = engine.streamCreate(44100, 2, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT, sineProc, &sine);
    ASSERT_TRUE(engine.streamFree(freed));
    for (const DWORD handle : {DWORD{0}, DWORD{12345}, freed}) {
        float value = 0.0f;
        BASS_CHANNELINFO info{};
        std::vector<float> buffer(128);
        EXPECT_FALSE(engine.channelPlay(handle, FALSE));
        EXPECT_EQ(lastError(), BASS_ERROR_HANDLE);
        EXPECT_FALSE(engine.channelGetInfo(handle, &info));
        EXPECT_EQ(lastError(), BASS_ERROR_HANDLE);
        EXPECT_EQ(engine.channelIsActive(handle), DWORD{BASS_ACTIVE_STOPPED});
        EXPECT_EQ(lastError(), BASS_ERROR_HANDLE);
        EXPECT_EQ(engine.channelGetData(handle, buffer.data(), BASS_DATA_FFT256), kFailure);
        EXPECT_EQ(lastError(), BASS_ERROR_HANDLE);
        EXPECT_LT(engine.channelBytes2Seconds(handle, 100), 0.0);
        EXPECT_EQ(lastError(), BASS_ERROR_HANDLE);
        EXPECT_FALSE(engine.channelSetAttribute(handle, BASS_ATTRIB_VOL, 1.0f));
        EXPECT_EQ(lastError(), BASS_ERROR_HANDLE);
        EXPECT_FALSE(engine.channelGetAttribute(handle, BASS_ATTRIB_VOL, &value));
        EXPECT_EQ(lastError(), BASS_ERROR_HANDLE);
        EXPECT_FALSE(engine.streamFree(handle));
        EXPECT_EQ(lastError(), BASS_ERROR_HANDLE);
        EXPECT_EQ(engine.splitStreamGetAvailable(handle), kFailure);
        EXPECT_EQ(lastError(), BASS_ERROR_HANDLE);
    }

    const HSTREAM stream = engine.streamCreate(44100, 2, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT, sineProc, &sine);
    std::vector<float> buffer(20000);
    // Bits that are no flag, FLOAT with FIXED, and BASS_DATA_NOREMOVE on a channel that is not a
    // recording (page BASS_ChannelGetData, error BASS_ERROR_ILLPARAM).
    for (const DWORD flags : {DWORD{0x80000008}, DWORD{0x80000204}, DWORD{0xFFFFFFFF}, DWORD{0x60000100},
                              DWORD{0x10000100} /* no-remove */, DWORD{0x90000004}}) {
        EXPECT_EQ(engine.channelGetData(stream, buffer.data(), flags), kFailure) << std::hex << flags;
        EXPECT_EQ(lastError(), BASS_ERROR_ILLPARAM) << std::hex << flags;
    }
    EXPECT_EQ(engine.channelGetData(stream, nullptr, BASS_DATA_FFT256), kFailure);
    EXPECT_EQ(lastError(), BASS_ERROR_ILLPARAM);
    float value = 0.0f;
    EXPECT_FALSE(engine.channelSetAttribute(stream, 0x999, 1.0f));
    EXPECT_EQ(lastError(), BASS_ERROR_ILLTYPE);
    EXPECT_FALSE(engine.channelSetAttribute(stream, BASS_ATTRIB_MIXER_LATENCY, 0.1f));
    EXPECT_EQ(lastError(), BASS_ERROR_ILLTYPE);
    EXPECT_TRUE(engine.channelGetAttribute(stream, BASS_ATTRIB_FREQ, &value));
    EXPECT_EQ(value, 44100.0f);
    EXPECT_EQ(engine.streamCreate(44100, 0, 0, sineProc, &sine), 0u);
    EXPECT_EQ(lastError(), BASS_ERROR_ILLPARAM);
    EXPECT_FALSE(engine.init(-1, 44100));
    EXPECT_EQ(lastError(), BASS_ERROR_ALREADY);
    EXPECT_TRUE(engine.free());
    EXPECT_EQ(engine.channelIsActive(stream), DWORD{BASS_ACTIVE_STOPPED});
    EXPECT_EQ(lastError(), BASS_ERROR_HANDLE);
    EXPECT_EQ(engine.streamCreate(44100, 2, 0, sineProc, &sine), 0u);
    EXPECT_EQ(lastError(), BASS_ERROR_INIT);
    EXPECT_FALSE(engine.free());
    EXPECT_EQ(lastError(), BASS_ERROR_INIT);
}

// A reader thread (like a view's render thread) asks for data while the host's thread creates,
// plays and frees channels: every answer is a value or an error, never a crash.
TEST(EngineThreads, ReadersAndWritersOnDifferentThreads)
{
    Engine engine{Engine::Options{}}; // with the real-time output clock
    ASSERT_TRUE(engine.init(-1, 44100));
    std::atomic<DWORD> current{0};
    std::atomic<bool> done{false};
    std::atomic<int> answers{0};
    std::thread reader([&] {
        std::vector<float> magnitudes(4096);
        while (!done) {
            const DWORD handle = current.load();
            engine.channelIsActive(handle);
            engine.channelGetData(handle, nullptr, BASS_DATA_AVAILABLE);
            if (engine.channelGetData(handle, magnitudes.data(), BASS_DATA_FFT8192) != kFailure)
                ++answers;
            // A reader that takes the engine's lock back at once can keep the writer out for
            // minutes (the lock is not fair); a host's reader pauses between frames.
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    std::vector<Sine> sines(50);
    for (Sine& sine : sines) {
        const HSTREAM stream = engine.streamCreate(44100, 2, BASS_SAMPLE_FLOAT, sineProc, &sine);
        ASSERT_NE(stream, 0u);
        current = stream;
        engine.channelPlay(stream, FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        engine.streamFree(stream);
    }
    done = true;
    reader.join();
    EXPECT_GT(answers.load(), 0);
    EXPECT_TRUE(engine.free());
}

} // namespace
