// Capture as users have it: through the system's sound server. The engine records from the null
// sink's monitor what another program plays into the sink.
#include "bassengine/bass.h"

#include "SoundServerMonitor.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

using bassengine_test::KeepRecording;
using bassengine_test::MonitorRecordDevice;
using bassengine_test::StrongestBin;

// Plays a WAV file into the null sink with the sound server's own player, a program of the
// machine started through Wine. Wine gives no handle to wait for such a program.
bool PlayIntoTheSink(const std::string& unixPath)
{
    std::wstring command = L"Z:\\usr\\bin\\paplay --device=ondavix_null " + std::wstring(unixPath.begin(), unixPath.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);
    return true;
}

TEST(BassEngineCapture, ARecordingOfTheSoundServersMonitorHearsAToneOfAnotherProgram)
{
    // The build's 1 kHz tone (sox), as a path of the machine: "Z:" is its root.
    const char* tone = std::getenv("BASSENGINE_SOX_TONE");
    ASSERT_TRUE(tone != nullptr && std::string(tone).rfind("Z:", 0) == 0) << "run through CTest, which names the tone";
    const std::string unixTone = std::string(tone).substr(2);

    if (const char* reason = bassengine_test::NoSoundServerReason()) GTEST_SKIP() << reason;
    const int monitor = MonitorRecordDevice();
    ASSERT_GE(monitor, 0) << "no monitor of the sound server's null sink among the record devices "
                             "(tools/test starts the server)";
    ASSERT_TRUE(BASS_RecordInit(monitor)) << "error " << BASS_ErrorGetCode();
    const HRECORD recording = BASS_RecordStart(44100, 2, BASS_SAMPLE_FLOAT, KeepRecording, nullptr);
    ASSERT_NE(recording, 0u) << "error " << BASS_ErrorGetCode();
    ASSERT_TRUE(PlayIntoTheSink(unixTone)) << "paplay could not be started";

    // 1 kHz at 44100 Hz with 8192 samples lies at bin 1000 * 8192 / 44100 = 185.8.
    std::vector<float> values(4096);
    int peak = 0;
    float level = 0.0f;
    const auto deadline = std::chrono::steady_clock::now() + 8s;
    bool heard = false;
    while (!heard && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
        if (BASS_ChannelGetData(recording, values.data(), BASS_DATA_FFT8192) == static_cast<DWORD>(-1))
            continue;
        peak = StrongestBin(values);
        level = values[peak];
        heard = peak >= 185 && peak <= 186 && level > 0.05f;
    }
    std::printf("[capture] device %d: peak at bin %d, magnitude %.3f\n", monitor, peak, level);
    EXPECT_TRUE(heard) << "the recording's strongest bin is " << peak << " (" << level << "), not the tone's 185 or 186";
    BASS_ChannelStop(recording);
    BASS_RecordFree();
}

} // namespace
