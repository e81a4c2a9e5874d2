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
#include "EngineViewTest.h"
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
using ondavix::test::EightBitSineStreamProc;
using ondavix::test::SineStream;

using ChannelBinding = ondavix::test::EngineViewTest;

TEST_F(ChannelBinding, CaptionsFollowTheBoundChannel) {
    HostWindow host(400, 300);
    t_Tavorin_Display view = CreateView(host);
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

TEST_F(ChannelBinding, AnEightBitStreamIsDrawn) {
    HostWindow host(400, 300);
    t_Tavorin_Display view = CreateView(host);
    ASSERT_NE(view, nullptr);
    SineStream sine;
    const HSTREAM stream = BASS_StreamCreate(44100, 2, BASS_SAMPLE_8BITS, EightBitSineStreamProc, &sine);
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
