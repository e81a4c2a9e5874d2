// The engine's waveOut output closing its device, with the waveOut calls stood in for: a device
// whose close fails may still signal the completion event it was opened with, so that event must
// stay open; a device that closed releases it.
#include "WaveOutPlayback.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

HANDLE g_deviceEvent = nullptr;
MMRESULT g_closeResult = MMSYSERR_NOERROR;

UINT WINAPI FakeGetNumDevs() { return 1; }
MMRESULT WINAPI FakeOpen(HWAVEOUT* handle, UINT, const WAVEFORMATEX*, DWORD_PTR callback, DWORD_PTR, DWORD) {
    g_deviceEvent = reinterpret_cast<HANDLE>(callback);
    *handle = reinterpret_cast<HWAVEOUT>(1);
    return MMSYSERR_NOERROR;
}
MMRESULT WINAPI FakePrepare(HWAVEOUT, WAVEHDR* header, UINT) {
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}
MMRESULT WINAPI FakeUnprepare(HWAVEOUT, WAVEHDR* header, UINT) {
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}
MMRESULT WINAPI FakeWrite(HWAVEOUT, WAVEHDR*, UINT) { return MMSYSERR_NOERROR; }
MMRESULT WINAPI FakeReset(HWAVEOUT) { return MMSYSERR_NOERROR; }
MMRESULT WINAPI FakeClose(HWAVEOUT) { return g_closeResult; }

struct CloseCase {
    const char* name;
    MMRESULT closeResult;
    bool eventStaysOpen;
};

class WaveOutClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(WaveOutClose, TheCompletionEventOutlivesADeviceThatDidNotClose) {
    const CloseCase& c = GetParam();
    g_deviceEvent = nullptr;
    g_closeResult = c.closeResult;
    const bassengine::WaveOutApi fake{FakeGetNumDevs, FakeOpen, FakePrepare, FakeUnprepare,
                                      FakeWrite,      FakeReset, FakeClose};
    auto playback = bassengine::makeWaveOutPlayback(fake);
    int error = -1;
    auto sink = playback->open(std::nullopt, bassengine::OutputFormat{}, error);
    ASSERT_NE(sink, nullptr) << "error " << error;
    ASSERT_NE(g_deviceEvent, nullptr);
    sink.reset();

    DWORD flags = 0;
    const bool open = GetHandleInformation(g_deviceEvent, &flags) != FALSE;
    EXPECT_EQ(open, c.eventStaysOpen);
    if (open) {
        EXPECT_TRUE(SetEvent(g_deviceEvent)) << "the device can still signal it";
    }
}

INSTANTIATE_TEST_SUITE_P(Closes, WaveOutClose,
                         ::testing::Values(CloseCase{"Closed", MMSYSERR_NOERROR, false},
                                           CloseCase{"CloseFailed", MMSYSERR_ERROR, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
