#include "WasapiOutputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

namespace {

using bassengine::WasapiOutputs;

thread_local int wasapiError = 0;
void recordError(int code) { wasapiError = code; }

constexpr DWORD kFailure = 0xFFFFFFFFu;

struct Tone {
    std::uint64_t frame = 0;
    std::atomic<int> calls{0};
};

// Fills the device's buffer with a 1 kHz sine at 48 kHz, stereo float.
DWORD BASSENGINE_CALL toneProc(void* buffer, DWORD length, void* user)
{
    auto& tone = *static_cast<Tone*>(user);
    ++tone.calls;
    auto* out = static_cast<float*>(buffer);
    for (DWORD i = 0; i < length / 8; ++i, ++tone.frame)
        out[2 * i] = out[2 * i + 1] = static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(tone.frame % 48000) / 48000.0));
    return length;
}

class WasapiOutputsTest : public ::testing::Test {
protected:
    WasapiOutputsTest() { outputs.setManualClock(true); }
    WasapiOutputs outputs{&recordError};
};

TEST_F(WasapiOutputsTest, DevicesDescribeThemselves)
{
    BASS_WASAPI_DEVICEINFO info{};
    ASSERT_TRUE(outputs.getDeviceInfo(0, &info));
    EXPECT_STREQ(info.name, "Simulated speakers");
    EXPECT_EQ(info.flags & (BASS_DEVICE_ENABLED | BASS_DEVICE_DEFAULT | BASS_DEVICE_INPUT), DWORD{BASS_DEVICE_ENABLED | BASS_DEVICE_DEFAULT});
    EXPECT_EQ(info.mixfreq, 48000u);
    EXPECT_EQ(info.mixchans, 2u);
    ASSERT_TRUE(outputs.getDeviceInfo(1, &info));
    EXPECT_FALSE(outputs.getDeviceInfo(2, &info));
    EXPECT_EQ(wasapiError, BASS_ERROR_DEVICE);
}

TEST_F(WasapiOutputsTest, AStartedOutputBuffersAndPlaysItsSource)
{
    Tone tone;
    EXPECT_EQ(outputs.getDevice(), kFailure);
    EXPECT_EQ(wasapiError, BASS_ERROR_INIT);
    // BASS_WASAPI_BUFFER: double buffering, which BASS_WASAPI_GetData needs (page BASS_WASAPI_Init).
    ASSERT_TRUE(outputs.init(-1, 0, 0, BASS_WASAPI_SHARED | BASS_WASAPI_BUFFER, 0.1f, 0.0f, toneProc, &tone));
    EXPECT_EQ(outputs.getDevice(), 0u);
    BASS_WASAPI_INFO info{};
    ASSERT_TRUE(outputs.getInfo(&info));
    EXPECT_EQ(info.freq, 48000u);
    EXPECT_EQ(info.chans, 2u);
    EXPECT_EQ(info.format, DWORD{BASS_WASAPI_FORMAT_FLOAT});
    EXPECT_EQ(info.buflen, 4800u * 8);

    EXPECT_EQ(outputs.getData(nullptr, BASS_DATA_AVAILABLE), 0u);
    ASSERT_TRUE(outputs.start());
    outputs.advance(0, 0.0);
    EXPECT_EQ(outputs.getData(nullptr, BASS_DATA_AVAILABLE), 4800u * 8);
    for (int i = 0; i < 20; ++i)
        outputs.advance(0, 0.01);
    EXPECT_EQ(outputs.getData(nullptr, BASS_DATA_AVAILABLE), 4800u * 8);
    std::vector<float> magnitudes(2048);
    EXPECT_EQ(outputs.getData(magnitudes.data(), BASS_DATA_FFT4096), 4096u * 8);
    EXPECT_EQ(std::max_element(magnitudes.begin(), magnitudes.end()) - magnitudes.begin(), 85); // 1 kHz / (48000/4096)
    EXPECT_EQ(outputs.getData(magnitudes.data(), 0x80000009), kFailure);
    EXPECT_EQ(wasapiError, BASS_ERROR_ILLPARAM);

    ASSERT_TRUE(outputs.stop(TRUE));
    EXPECT_EQ(outputs.getData(nullptr, BASS_DATA_AVAILABLE), 0u);
    ASSERT_TRUE(outputs.free());
    EXPECT_EQ(outputs.getData(nullptr, BASS_DATA_AVAILABLE), kFailure);
    EXPECT_EQ(wasapiError, BASS_ERROR_INIT);
}

TEST_F(WasapiOutputsTest, TheCurrentDeviceIsPerThread)
{
    Tone a, b;
    ASSERT_TRUE(outputs.init(0, 44100, 2, 0, 0.05f, 0.0f, toneProc, &a));
    ASSERT_TRUE(outputs.init(1, 48000, 1, 0, 0.05f, 0.0f, toneProc, &b));
    EXPECT_EQ(outputs.getDevice(), 1u);
    ASSERT_TRUE(outputs.setDevice(0));
    DWORD seenElsewhere = 99;
    std::thread other([&] {
        seenElsewhere = outputs.getDevice(); // a fresh thread: the device initialised last
        outputs.setDevice(1);
    });
    other.join();
    EXPECT_EQ(seenElsewhere, 1u);
    EXPECT_EQ(outputs.getDevice(), 0u);
    BASS_WASAPI_INFO info{};
    ASSERT_TRUE(outputs.getInfo(&info));
    EXPECT_EQ(info.freq, 44100u);
    EXPECT_FALSE(outputs.setDevice(7));
    EXPECT_EQ(wasapiError, BASS_ERROR_DEVICE);
    EXPECT_FALSE(outputs.init(0, 44100, 2, 0, 0.05f, 0.0f, toneProc, &a));
    EXPECT_EQ(wasapiError, BASS_ERROR_ALREADY);
    EXPECT_FALSE(outputs.lock(FALSE));
    ASSERT_TRUE(outputs.lock(TRUE));
    ASSERT_TRUE(outputs.lock(FALSE));
    ASSERT_TRUE(outputs.free());
    EXPECT_EQ(outputs.getDevice(), 1u);
}

TEST(WasapiOutputsThreads, ADeviceThreadFeedsTheBufferInRealTime)
{
    WasapiOutputs outputs{&recordError};
    Tone tone;
    ASSERT_TRUE(outputs.init(0, 48000, 2, 0, 0.05f, 0.0f, toneProc, &tone));
    ASSERT_TRUE(outputs.start());
    for (int i = 0; i < 400 && tone.calls < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(tone.calls, 3);
    EXPECT_GT(outputs.getData(nullptr, BASS_DATA_AVAILABLE), 0u);
    ASSERT_TRUE(outputs.free());
}

TEST_F(WasapiOutputsTest, PushAndBassFeedsAreNotSimulated)
{
    EXPECT_FALSE(outputs.init(0, 0, 0, 0, 0.0f, 0.0f, WASAPIPROC_PUSH, nullptr));
    EXPECT_EQ(wasapiError, BASS_ERROR_NOTAVAIL);
    EXPECT_FALSE(outputs.init(5, 0, 0, 0, 0.0f, 0.0f, toneProc, nullptr));
    EXPECT_EQ(wasapiError, BASS_ERROR_DEVICE);
}

} // namespace
