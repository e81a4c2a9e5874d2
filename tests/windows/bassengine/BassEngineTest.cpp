// bass.dll, bassmix.dll and basswasapi.dll through their exports, as a host calls them.
#include "bassengine/bass.h"
#include "bassengine/bassmix.h"
#include "bassengine/basswasapi.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "../common/SineStream.h"

namespace {

constexpr DWORD kFailure = 0xFFFFFFFFu;

// The records as the documentation lays them out, at this process's pointer width.
static_assert(sizeof(BASS_CHANNELINFO) == (sizeof(void*) == 8 ? 40 : 32));
static_assert(offsetof(BASS_CHANNELINFO, filename) == 28 + (sizeof(void*) == 8 ? 4 : 0));
static_assert(sizeof(BASS_DEVICEINFO) == 3 * sizeof(void*));
static_assert(sizeof(BASS_WASAPI_INFO) == 32);
static_assert(offsetof(BASS_WASAPI_DEVICEINFO, type) == 2 * sizeof(void*));

// BASS_Init once for the whole program, as a host does.
class BassEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr)) << BASS_ErrorGetCode(); }
    void TearDown() override { BASS_Free(); }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new BassEnvironment); // gtest owns it

std::vector<std::uint8_t> wavFile(const std::vector<std::int16_t>& samples, WORD channels)
{
    std::vector<std::uint8_t> out(44);
    auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    std::memcpy(out.data(), "RIFF", 4);
    std::memcpy(out.data() + 8, "WAVEfmt ", 8);
    put(16, 16, 4);
    put(20, 1, 2);
    put(22, channels, 2);
    put(24, 44100, 4);
    put(28, 44100 * channels * 2, 4);
    put(32, channels * 2, 2);
    put(34, 16, 2);
    std::memcpy(out.data() + 36, "data", 4);
    put(40, static_cast<std::uint32_t>(samples.size() * 2), 4);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(samples.data());
    out.insert(out.end(), bytes, bytes + samples.size() * 2);
    put(4, static_cast<std::uint32_t>(out.size() - 8), 4);
    return out;
}

std::vector<std::int16_t> stereoTone(double hz, std::size_t frames)
{
    std::vector<std::int16_t> samples(frames * 2);
    for (std::size_t i = 0; i < frames; ++i)
        samples[2 * i] = samples[2 * i + 1] =
            static_cast<std::int16_t>(16000.0 * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / 44100.0));
    return samples;
}

std::size_t peakBin(const std::vector<float>& values, std::size_t count)
{
    return static_cast<std::size_t>(std::max_element(values.begin(), values.begin() + static_cast<long>(count)) - values.begin());
}

std::size_t binOf(double hz, std::size_t values) { return static_cast<std::size_t>(std::lround(hz * 2.0 * static_cast<double>(values) / 44100.0)); }

// Each FFT flag on a decoding stream of a 1 kHz tone: the bytes it consumed, exactly N values
// written, the peak in the tone's bin.
void expectToneAtEverySize(const void* file, QWORD length, bool mem)
{
    for (DWORD i = 0; i < 8; ++i) {
        const HSTREAM stream = BASS_StreamCreateFile(mem ? TRUE : FALSE, file, 0, length, BASS_STREAM_DECODE);
        ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
        const std::size_t n = std::size_t{128} << i;
        std::vector<float> values(n + 1, -5.0f);
        EXPECT_EQ(BASS_ChannelGetData(stream, values.data(), BASS_DATA_FFT256 + i), 2 * n * 4) << n;
        EXPECT_EQ(values[n], -5.0f) << n;
        EXPECT_EQ(peakBin(values, n), binOf(1000.0, n)) << n;
        EXPECT_TRUE(BASS_StreamFree(stream));
    }
}

TEST(BassEngineDll, ExportsTheCallsByUndecoratedName)
{
    const struct {
        const wchar_t* dll;
        std::vector<const char*> names;
    } libraries[] = {
        {L"bass.dll", {"BASS_GetVersion", "BASS_Init", "BASS_Free", "BASS_Stop", "BASS_Start", "BASS_Pause", "BASS_SetConfig",
                       "BASS_GetConfig", "BASS_ErrorGetCode", "BASS_StreamCreate", "BASS_StreamCreateFile",
                       "BASS_StreamFree", "BASS_ChannelPlay", "BASS_ChannelPause", "BASS_ChannelStop", "BASS_ChannelIsActive", "BASS_ChannelGetInfo",
                       "BASS_ChannelBytes2Seconds", "BASS_ChannelSetAttribute", "BASS_ChannelGetAttribute", "BASS_ChannelGetData",
                       "BASS_RecordGetDeviceInfo", "BASS_RecordInit", "BASS_RecordSetDevice", "BASS_RecordFree", "BASS_RecordStart"}},
        {L"bassmix.dll", {"BASS_Mixer_StreamCreate", "BASS_Mixer_StreamAddChannel", "BASS_Mixer_ChannelGetData", "BASS_Split_StreamCreate",
                          "BASS_Split_StreamGetSource", "BASS_Split_StreamGetAvailable"}},
        {L"basswasapi.dll", {"BASS_WASAPI_GetDevice", "BASS_WASAPI_SetDevice", "BASS_WASAPI_GetDeviceInfo", "BASS_WASAPI_GetInfo",
                             "BASS_WASAPI_GetData", "BASS_WASAPI_Lock", "BASS_WASAPI_Init", "BASS_WASAPI_Free", "BASS_WASAPI_Start",
                             "BASS_WASAPI_Stop"}},
    };
    for (const auto& library : libraries) {
        const HMODULE module = LoadLibraryW(library.dll);
        ASSERT_NE(module, nullptr);
        for (const char* name : library.names)
            EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
        FreeLibrary(module);
    }
    EXPECT_EQ(HIWORD(BASS_GetVersion()), 0x0204);
}

TEST(BassEngineDll, EveryFftSizeFindsAToneFromMemory)
{
    const auto file = wavFile(stereoTone(1000.0, 32768), 2);
    expectToneAtEverySize(file.data(), file.size(), true);
}

TEST(BassEngineDll, EveryFftSizeFindsASoxToneFromAFile)
{
    const char* path = std::getenv("BASSENGINE_SOX_TONE");
    ASSERT_TRUE(path != nullptr && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
        << "no sox tone: run the program through CTest, which makes it with the build";
    expectToneAtEverySize(path, 0, false);
    // Its magnitude on the documented scale: sox's sine has a peak of 0.705 (-3 dBFS, sox's
    // default level); 1 kHz lies 0.243 bins off a bin centre at 8192 samples, where the Hann
    // window passes sin(pi d) / (pi d (1 - d^2)) = 0.962 of it.
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, path, 0, 0, BASS_STREAM_DECODE);
    std::vector<float> values(4096);
    ASSERT_EQ(BASS_ChannelGetData(stream, values.data(), BASS_DATA_FFT8192), 8192u * 4);
    const double d = 1000.0 * 8192 / 44100 - 186;
    const double passed = std::sin(std::numbers::pi * d) / (std::numbers::pi * d * (1 - d * d));
    EXPECT_NEAR(values[186], 0.705 * passed, 0.005);
    BASS_StreamFree(stream);
}

TEST(BassEngineDll, FileErrorsHaveTheirCodes)
{
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, "Z:\\nonexistent\\none.wav", 0, 0, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEOPEN);
    const char text[] = "certainly not a RIFF WAVE file";
    EXPECT_EQ(BASS_StreamCreateFile(TRUE, text, 0, sizeof text, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
}

TEST(BassEngineDll, AvailableTracksAPlayingPausedAndStoppedStream)
{
    const auto file = wavFile(stereoTone(440.0, 44100 * 3), 2);
    const HSTREAM stream = BASS_StreamCreateFile(TRUE, file.data(), 0, file.size(), BASS_SAMPLE_LOOP);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(BASS_ChannelGetData(stream, nullptr, BASS_DATA_AVAILABLE), 0u);
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
    EXPECT_EQ(BASS_ChannelIsActive(stream), DWORD{BASS_ACTIVE_PLAYING});
    // Page BASS_ChannelGetData: a playing stream serves what its playback buffer holds, at
    // most BASS_CONFIG_BUFFER (500 ms by default: 22050 frames); polled to a deadline, as the
    // buffer fills while the output runs.
    std::vector<float> values(16384);
    DWORD used = 0;
    const auto deadline = GetTickCount64() + 8000;
    while ((used = BASS_ChannelGetData(stream, values.data(), BASS_DATA_FFT4096)) != 4096u * 4 && GetTickCount64() < deadline)
        Sleep(20);
    EXPECT_EQ(used, 4096u * 4);
    EXPECT_EQ(peakBin(values, 2048), binOf(440.0, 2048));
    const DWORD playing = BASS_ChannelGetData(stream, nullptr, BASS_DATA_AVAILABLE);
    EXPECT_GT(playing, 0u);
    EXPECT_LE(playing, 22050u * 4);
    // An FFT longer than the buffer uses what there is (fewer bytes than asked) and still shows
    // the tone.
    const DWORD longFrame = BASS_ChannelGetData(stream, values.data(), BASS_DATA_FFT32768);
    EXPECT_LE(longFrame, 22050u * 4);
    EXPECT_GT(longFrame, 0u);
    EXPECT_NEAR(static_cast<double>(peakBin(values, 16384)), static_cast<double>(binOf(440.0, 16384)), 1.0);

    ASSERT_TRUE(BASS_ChannelPause(stream));
    EXPECT_EQ(BASS_ChannelIsActive(stream), DWORD{BASS_ACTIVE_PAUSED});
    // The device plays out what it held of the buffer (100 ms); the rest stays while paused.
    Sleep(300);
    const DWORD paused = BASS_ChannelGetData(stream, nullptr, BASS_DATA_AVAILABLE);
    Sleep(60);
    EXPECT_EQ(BASS_ChannelGetData(stream, nullptr, BASS_DATA_AVAILABLE), paused);
    EXPECT_GT(paused, 0u);

    ASSERT_TRUE(BASS_ChannelStop(stream));
    EXPECT_EQ(BASS_ChannelIsActive(stream), DWORD{BASS_ACTIVE_STOPPED});
    EXPECT_EQ(BASS_ChannelGetData(stream, nullptr, BASS_DATA_AVAILABLE), 0u);
    EXPECT_TRUE(BASS_StreamFree(stream));
}

// Page BASS_CONFIG_BUFFER: a host that wants FFT32768 on a playing stream sets a buffer long
// enough (here 1000 ms: 44100 frames) before making the stream.
TEST(BassEngineDll, ALongerBufferServesTheLargestFft)
{
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_BUFFER), 500u);
    ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_BUFFER, 1000));
    const auto file = wavFile(stereoTone(1000.0, 44100 * 3), 2);
    const HSTREAM stream = BASS_StreamCreateFile(TRUE, file.data(), 0, file.size(), BASS_SAMPLE_LOOP);
    ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_BUFFER, 500));
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
    std::vector<float> values(16384);
    DWORD used = 0;
    const auto deadline = GetTickCount64() + 8000;
    while ((used = BASS_ChannelGetData(stream, values.data(), BASS_DATA_FFT32768)) != 32768u * 4 && GetTickCount64() < deadline)
        Sleep(20);
    EXPECT_EQ(used, 32768u * 4);
    EXPECT_EQ(peakBin(values, 16384), binOf(1000.0, 16384));
    // BASS_Pause: the device pauses, its channels read BASS_ACTIVE_PAUSED_DEVICE until BASS_Start.
    ASSERT_TRUE(BASS_Pause());
    EXPECT_EQ(BASS_ChannelIsActive(stream), DWORD{BASS_ACTIVE_PAUSED_DEVICE});
    ASSERT_TRUE(BASS_Start());
    EXPECT_EQ(BASS_ChannelIsActive(stream), DWORD{BASS_ACTIVE_PLAYING});
    EXPECT_TRUE(BASS_StreamFree(stream));
}

using ondavix::test::SineStream;
using ondavix::test::SineStreamProc;

TEST(BassEngineDll, SplittersAndMixerSourcesBehaveAsDocumented)
{
    SineStream sine;
    const HSTREAM source = BASS_StreamCreate(44100, 2, BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE, SineStreamProc, &sine);
    const HSTREAM a = BASS_Split_StreamCreate(source, BASS_STREAM_DECODE, nullptr);
    const HSTREAM b = BASS_Split_StreamCreate(source, BASS_STREAM_DECODE, nullptr);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(BASS_Split_StreamGetSource(b), source);
    EXPECT_EQ(BASS_Split_StreamGetAvailable(b), 0u);
    std::vector<float> values(8192);
    ASSERT_EQ(BASS_ChannelGetData(a, values.data(), BASS_DATA_FFT4096), 4096u * 8);
    EXPECT_EQ(BASS_Split_StreamGetAvailable(b), 4096u * 8);
    EXPECT_EQ(BASS_Split_StreamGetAvailable(a), 0u);
    EXPECT_EQ(BASS_Split_StreamGetSource(source), 0u);
    EXPECT_EQ(BASS_Split_StreamGetAvailable(12345), kFailure);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);

    SineStream mixed;
    const HSTREAM mixer = BASS_Mixer_StreamCreate(44100, 2, BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE);
    const HSTREAM input = BASS_StreamCreate(44100, 2, BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE, SineStreamProc, &mixed);
    ASSERT_TRUE(BASS_Mixer_StreamAddChannel(mixer, input, BASS_MIXER_CHAN_BUFFER));
    ASSERT_EQ(BASS_ChannelGetData(mixer, values.data(), 8192 * 4), 8192u * 4);
    EXPECT_EQ(BASS_Mixer_ChannelGetData(input, values.data(), BASS_DATA_FFT4096), 4096u * 8);
    EXPECT_EQ(peakBin(values, 2048), binOf(1000.0, 2048));
    EXPECT_EQ(BASS_Mixer_ChannelGetData(source, values.data(), BASS_DATA_FFT4096), kFailure);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    for (HSTREAM h : {source, a, b, mixer, input})
        EXPECT_TRUE(BASS_StreamFree(h));
}

struct WasapiFeed {
    HSTREAM mixer = 0;
    std::atomic<int> calls{0};
};

DWORD CALLBACK wasapiProc(void* buffer, DWORD length, void* user)
{
    auto& feed = *static_cast<WasapiFeed*>(user);
    ++feed.calls;
    const DWORD got = BASS_ChannelGetData(feed.mixer, buffer, length);
    return got == kFailure ? 0 : got;
}

// A mixer source heard through a WASAPI output, read the way a view reads it.
TEST(BassEngineDll, AWasapiOutputReportsItsBufferedBytes)
{
    BASS_WASAPI_DEVICEINFO device{};
    ASSERT_TRUE(BASS_WASAPI_GetDeviceInfo(0, &device));
    EXPECT_TRUE(device.flags & BASS_DEVICE_ENABLED);
    EXPECT_FALSE(device.flags & BASS_DEVICE_INPUT);

    SineStream sine;
    WasapiFeed feed;
    // As a BASS program sets it up: a decoding mixer with BASS_MIXER_POSEX (so that it takes
    // BASS_ATTRIB_MIXER_LATENCY), and the output with BASS_WASAPI_BUFFER (so that
    // BASS_WASAPI_GetData serves data).
    feed.mixer = BASS_Mixer_StreamCreate(44100, 2, BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE | BASS_MIXER_POSEX);
    const HSTREAM source = BASS_StreamCreate(44100, 2, BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE, SineStreamProc, &sine);
    ASSERT_TRUE(BASS_Mixer_StreamAddChannel(feed.mixer, source, BASS_MIXER_CHAN_BUFFER));
    ASSERT_TRUE(BASS_WASAPI_Init(0, 44100, 2, BASS_WASAPI_SHARED | BASS_WASAPI_BUFFER, 0.2f, 0.0f, wasapiProc, &feed)) << BASS_ErrorGetCode();
    ASSERT_TRUE(BASS_WASAPI_Start());
    for (int i = 0; i < 200 && feed.calls < 5; ++i)
        Sleep(10);
    Sleep(200);
    EXPECT_GE(feed.calls.load(), 5);
    const DWORD buffered = BASS_WASAPI_GetData(nullptr, BASS_DATA_AVAILABLE);
    EXPECT_GT(buffered, 0u);
    BASS_WASAPI_INFO info{};
    ASSERT_TRUE(BASS_WASAPI_GetInfo(&info));
    EXPECT_EQ(info.freq, 44100u);
    EXPECT_EQ(info.chans, 2u);
    EXPECT_LE(buffered, info.buflen);

    std::vector<float> values(2048);
    EXPECT_EQ(BASS_WASAPI_GetData(values.data(), BASS_DATA_FFT4096), 4096u * 8);
    EXPECT_EQ(peakBin(values, 2048), binOf(1000.0, 2048));

    // The output's bytes are float at its own rate and channels (page BASS_WASAPI_INFO).
    const double latency = static_cast<double>(buffered) / (static_cast<double>(info.freq) * info.chans * sizeof(float));
    EXPECT_GT(latency, 0.0);
    EXPECT_FALSE(BASS_ChannelSetAttribute(source, BASS_ATTRIB_MIXER_LATENCY, static_cast<float>(latency)));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLTYPE) << "the mixer's attribute, not a source's";
    EXPECT_TRUE(BASS_ChannelSetAttribute(feed.mixer, BASS_ATTRIB_MIXER_LATENCY, static_cast<float>(latency)));
    EXPECT_EQ(BASS_Mixer_ChannelGetData(source, values.data(), BASS_DATA_FFT4096), 4096u * 8);
    EXPECT_EQ(peakBin(values, 2048), binOf(1000.0, 2048));
    EXPECT_TRUE(BASS_ChannelSetAttribute(feed.mixer, BASS_ATTRIB_MIXER_LATENCY, 0.0f));

    // The current device is per thread: a thread that chose none sees the last one initialised.
    const DWORD current = BASS_WASAPI_GetDevice();
    EXPECT_EQ(current, 0u);
    EXPECT_FALSE(BASS_WASAPI_SetDevice(40));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
    EXPECT_FALSE(BASS_WASAPI_SetDevice(1));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
    ASSERT_TRUE(BASS_WASAPI_Lock(TRUE));
    ASSERT_TRUE(BASS_WASAPI_Lock(FALSE));
    EXPECT_TRUE(BASS_WASAPI_Free());
    EXPECT_EQ(BASS_WASAPI_GetData(nullptr, BASS_DATA_AVAILABLE), kFailure);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
    // Without BASS_WASAPI_BUFFER there is no data to get (page BASS_WASAPI_Init).
    ASSERT_TRUE(BASS_WASAPI_Init(0, 44100, 2, BASS_WASAPI_SHARED, 0.2f, 0.0f, wasapiProc, &feed)) << BASS_ErrorGetCode();
    EXPECT_EQ(BASS_WASAPI_GetData(values.data(), BASS_DATA_FFT4096), kFailure);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);
    EXPECT_TRUE(BASS_WASAPI_Free());
    BASS_StreamFree(source);
    BASS_StreamFree(feed.mixer);
}

struct RecordLog {
    std::atomic<int> calls{0};
    std::atomic<DWORD> thread{0};
    std::atomic<DWORD> bytes{0};
};

BOOL CALLBACK recordProc(HRECORD, const void*, DWORD length, void* user)
{
    auto& log = *static_cast<RecordLog*>(user);
    log.thread = GetCurrentThreadId();
    log.bytes = length;
    ++log.calls;
    return TRUE;
}

TEST(BassEngineDll, ATestSignalRecordingDeliversOnAThreadOfItsOwn)
{
    BASS_DEVICEINFO info{};
    std::vector<std::string> names;
    for (DWORD n = 0; BASS_RecordGetDeviceInfo(n, &info); ++n) {
        ASSERT_NE(info.name, nullptr);
        EXPECT_TRUE(info.flags & BASS_DEVICE_ENABLED);
        names.emplace_back(info.name);
    }
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "Test signal: tones");
    EXPECT_EQ(names.back(), "Test signal: sweep");

    const auto tones = static_cast<int>(names.size() - 2);
    ASSERT_TRUE(BASS_RecordInit(tones)) << BASS_ErrorGetCode();
    RecordLog log;
    const HRECORD recording = BASS_RecordStart(44100, 2, BASS_SAMPLE_FLOAT, recordProc, &log);
    ASSERT_NE(recording, 0u) << BASS_ErrorGetCode();
    for (int i = 0; i < 300 && log.calls < 3; ++i)
        Sleep(10);
    EXPECT_GE(log.calls.load(), 3);
    EXPECT_NE(log.thread.load(), GetCurrentThreadId());
    EXPECT_EQ(log.bytes.load(), 4410u * 8);
    EXPECT_EQ(BASS_ChannelIsActive(recording), DWORD{BASS_ACTIVE_PLAYING});
    // With a RECORDPROC: the recent data held; reading removes nothing.
    EXPECT_GE(BASS_ChannelGetData(recording, nullptr, BASS_DATA_AVAILABLE), 3u * 4410 * 8);
    std::vector<float> values(1024);
    EXPECT_EQ(BASS_ChannelGetData(recording, values.data(), BASS_DATA_FFT2048), 2048u * 8);
    EXPECT_EQ(peakBin(values, 1024), binOf(440.0, 1024));

    // Without one (page BASS_RecordStart): read oldest first, each read removing what it
    // returned; 0 Hz / 0 channels take the device's format.
    const HRECORD polled = BASS_RecordStart(0, 0, BASS_SAMPLE_FLOAT, nullptr, nullptr);
    ASSERT_NE(polled, 0u) << BASS_ErrorGetCode();
    BASS_CHANNELINFO format{};
    ASSERT_TRUE(BASS_ChannelGetInfo(polled, &format));
    EXPECT_EQ(format.freq, 44100u);
    EXPECT_EQ(format.chans, 2u);
    for (int i = 0; i < 300 && BASS_ChannelGetData(polled, nullptr, BASS_DATA_AVAILABLE) < 4096u * 8; ++i)
        Sleep(10);
    std::vector<float> first(2048);
    std::vector<float> second(2048);
    ASSERT_EQ(BASS_ChannelGetData(polled, first.data(), 2048 * 4 | BASS_DATA_NOREMOVE), 2048u * 4);
    ASSERT_EQ(BASS_ChannelGetData(polled, second.data(), 2048 * 4), 2048u * 4);
    EXPECT_EQ(first, second);
    ASSERT_EQ(BASS_ChannelGetData(polled, second.data(), 2048 * 4), 2048u * 4);
    EXPECT_NE(first, second);
    EXPECT_TRUE(BASS_ChannelStop(polled));
    ASSERT_TRUE(BASS_RecordSetDevice(static_cast<DWORD>(tones)));
    EXPECT_TRUE(BASS_RecordFree());
    EXPECT_EQ(BASS_ChannelIsActive(recording), DWORD{BASS_ACTIVE_STOPPED});
    EXPECT_FALSE(BASS_RecordSetDevice(static_cast<DWORD>(tones)));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
}

DWORD WINAPI readErrorCode(void* out)
{
    *static_cast<DWORD*>(out) = static_cast<DWORD>(BASS_ErrorGetCode());
    return 0;
}

TEST(BassEngineDll, BadHandlesAndBadFlagsGiveErrorCodes)
{
    SineStream sine;
    const HSTREAM freed = BASS_StreamCreate(44100, 2, BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE, SineStreamProc, &sine);
    ASSERT_TRUE(BASS_StreamFree(freed));
    std::vector<float> values(16384);
    BASS_CHANNELINFO info{};
    for (DWORD handle : {DWORD{0}, DWORD{77}, freed}) {
        EXPECT_EQ(BASS_ChannelGetData(handle, values.data(), BASS_DATA_FFT2048), kFailure);
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
        EXPECT_EQ(BASS_ChannelGetData(handle, nullptr, BASS_DATA_AVAILABLE), kFailure);
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
        EXPECT_FALSE(BASS_ChannelGetInfo(handle, &info));
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
        EXPECT_EQ(BASS_ChannelIsActive(handle), DWORD{BASS_ACTIVE_STOPPED});
        EXPECT_LT(BASS_ChannelBytes2Seconds(handle, 1000), 0.0);
        EXPECT_FALSE(BASS_ChannelSetAttribute(handle, BASS_ATTRIB_MIXER_LATENCY, 0.1f));
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
        EXPECT_EQ(BASS_Mixer_ChannelGetData(handle, values.data(), BASS_DATA_FFT2048), kFailure);
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
        EXPECT_EQ(BASS_Split_StreamGetSource(handle), 0u);
        EXPECT_EQ(BASS_Split_StreamGetAvailable(handle), kFailure);
    }
    const HSTREAM stream = BASS_StreamCreate(44100, 2, BASS_SAMPLE_FLOAT | BASS_STREAM_DECODE, SineStreamProc, &sine);
    // Bits that are no flag, FLOAT with FIXED, BASS_DATA_NOREMOVE on a stream (page BASS_ChannelGetData).
    for (DWORD flags : {DWORD{0x80000008}, DWORD{0x80000203}, DWORD{0x60000400}, DWORD{0x10000400}}) {
        EXPECT_EQ(BASS_ChannelGetData(stream, values.data(), flags), kFailure) << std::hex << flags;
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM) << std::hex << flags;
    }
    EXPECT_TRUE(BASS_StreamFree(stream));
    // The error code is the calling thread's own.
    EXPECT_FALSE(BASS_ChannelGetInfo(77, &info));
    DWORD otherThreadError = 99;
    HANDLE thread = CreateThread(nullptr, 0, readErrorCode, &otherThreadError, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_EQ(otherThreadError, 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}

} // namespace
