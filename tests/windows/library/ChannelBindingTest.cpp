// A view bound to real channels of the BASS-compatible engine: the captions follow the channel's
// rate, a freed channel falls back to 48000 Hz, and FFT size changes re-bind the channel.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "../common/SineStream.h"
#include "HostWindow.h"
#include "ViewReadings.h"
#include "bassengine/bass.h"
#include "ondavix/OndavixDefs.h"

// The library's exports, linked through its import library like a host built against it.
namespace {

using ondavix::test::FrequencyTexts;
using ondavix::test::HostWindow;
using ondavix::test::LoudestLevel;
using ondavix::test::PumpMessages;
using ondavix::test::PumpUntil;
using ondavix::test::SineStream;

class ChannelBinding : public ::testing::Test {
protected:
    void SetUp() override { BASS_Init(0, 44100, 0, nullptr, nullptr); }
    void TearDown() override { BASS_Free(); }
};

TEST_F(ChannelBinding, CaptionsFollowTheBoundChannel) {
    HostWindow host(400, 300);
    t_Tavorin_CreateParams cp{};
    cp.ParentWindow = host.Handle();
    cp.Antialiasing = 4;
    t_Tavorin_Display view = Tavorin_Create(&cp);
    ASSERT_NE(view, nullptr);

    const HSTREAM stereoFloat = BASS_StreamCreate(44100, 2, BASS_SAMPLE_FLOAT, STREAMPROC_PUSH, nullptr);
    const HSTREAM mono16 = BASS_StreamCreate(22050, 1, 0, STREAMPROC_PUSH, nullptr);
    ASSERT_NE(stereoFloat, 0u);
    ASSERT_NE(mono16, 0u);

    EXPECT_EQ(Tavorin_SetChannel(view, stereoFloat, -1), -1);
    EXPECT_EQ(Tavorin_GetChannel(view), stereoFloat);
    EXPECT_EQ(FrequencyTexts(host.Handle()),
              (std::vector<std::string>{"918 Hz", "2.75 KHz", "5.5 KHz", "11 KHz", "16.5 KHz", "22 KHz"}));

    EXPECT_EQ(Tavorin_SetChannel(view, mono16, -1), -1);
    EXPECT_EQ(FrequencyTexts(host.Handle()),
              (std::vector<std::string>{"0 KHz", "1 KHz", "3 KHz", "6 KHz", "8 KHz", "11 KHz"}));

    // The largest FFT size re-binds the channel; the view keeps drawing.
    t_Tavorin_Params p{};
    ASSERT_EQ(Tavorin_GetParams(view, &p), -1);
    p.BASSFFTFlag = 0x80000007u;
    EXPECT_EQ(Tavorin_SetParams(view, &p), -1);
    ASSERT_EQ(Tavorin_GetParams(view, &p), -1);
    EXPECT_EQ(p.BASSFFTFlag, 0x80000007u);

    // A freed channel has no rate: the captions fall back to 48000 Hz.
    BASS_StreamFree(mono16);
    EXPECT_EQ(Tavorin_SetChannel(view, mono16, -1), -1);
    EXPECT_EQ(FrequencyTexts(host.Handle()).back(), "24 KHz");

    EXPECT_EQ(Tavorin_Free(view), -1);
    BASS_StreamFree(stereoFloat);
    PumpMessages();
}

// Unsigned 8-bit stereo samples of a 1 kHz sine (128 is silence): one byte a sample, so a frame's
// FFT of 2048 values reads 2048 * 2 * 2 bytes.
DWORD CALLBACK EightBitSineProc(DWORD /*stream*/, void* buffer, DWORD length, void* user) {
    auto& sine = *static_cast<SineStream*>(user);
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (DWORD i = 0; i < length / 2; ++i) {
        const std::uint64_t f = sine.frame++;
        const double s = std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(f % sine.rate) / sine.rate);
        out[2 * i] = out[2 * i + 1] = static_cast<std::uint8_t>(128 + std::lround(127.0 * s));
    }
    return length;
}

TEST_F(ChannelBinding, AnEightBitStreamIsDrawn) {
    HostWindow host(400, 300);
    t_Tavorin_CreateParams cp{};
    cp.ParentWindow = host.Handle();
    cp.Antialiasing = 4;
    t_Tavorin_Display view = Tavorin_Create(&cp);
    ASSERT_NE(view, nullptr);
    SineStream sine;
    const HSTREAM stream = BASS_StreamCreate(44100, 2, BASS_SAMPLE_8BITS, EightBitSineProc, &sine);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
    EXPECT_EQ(Tavorin_SetChannel(view, stream, -1), -1);

    double loudest = -1000.0;
    EXPECT_TRUE(PumpUntil(
        [&] {
            loudest = LoudestLevel(Tavorin_GetValueAt, view, host.Handle());
            return loudest > -100.0; // a flat line reads -200 dB everywhere
        },
        std::chrono::seconds(20)))
        << "no tone drawn; loudest point " << loudest << " dB";

    EXPECT_EQ(Tavorin_Free(view), -1);
    BASS_StreamFree(stream);
    PumpMessages();
}

} // namespace
