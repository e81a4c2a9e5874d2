// A view bound to real channels of the BASS-compatible engine: the captions follow the channel's
// rate, a freed channel falls back to 48000 Hz, and FFT size changes re-bind the channel.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HostWindow.h"
#include "bassengine/bass.h"
#include "ondavix/OndavixDefs.h"

// The library's exports, linked through its import library like a host built against it.
namespace {

using ondavix::test::HostWindow;
using ondavix::test::PumpMessages;

std::string WindowText(HWND hwnd) {
    char buffer[256] = {};
    GetWindowTextA(hwnd, buffer, sizeof buffer);
    return buffer;
}

// The frequency captions, left to right: the labels on the lowest row of the view.
std::vector<std::string> FrequencyTexts(HWND host) {
    const HWND view = FindWindowExW(host, nullptr, L"TTavorin", nullptr);
    std::vector<std::pair<RECT, std::string>> labels;
    int bottom = -1;
    for (HWND label = FindWindowExW(view, nullptr, L"TLabel", nullptr); label;
         label = FindWindowExW(view, label, L"TLabel", nullptr)) {
        RECT r{};
        GetWindowRect(label, &r);
        MapWindowPoints(HWND_DESKTOP, view, reinterpret_cast<POINT*>(&r), 2);
        bottom = std::max<int>(bottom, r.top);
        labels.emplace_back(r, WindowText(label));
    }
    std::vector<std::pair<int, std::string>> row;
    for (auto& [r, text] : labels) {
        if (r.top == bottom) row.emplace_back(r.left, text);
    }
    std::sort(row.begin(), row.end());
    std::vector<std::string> texts;
    for (auto& [left, text] : row) texts.push_back(text);
    return texts;
}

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

} // namespace
