// Playback as users have it: a stream the engine plays goes to the system's default output
// device, which in the Wine runtime is the sound server's null sink; a recording of the sink's
// monitor hears it while the stream's own spectrum shows it, and stops hearing it once the stream
// stops. The program's environment has initialised the default device (BASS_Init(-1)).
#include "bassengine/bass.h"

#include "SoundServerMonitor.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdint>
#include <numbers>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using bassengine_test::KeepRecording;
using bassengine_test::MonitorRecordDevice;
using bassengine_test::StrongestBin;

// 3 kHz at half scale, stereo float at 44100 Hz: far from the 1 kHz of the capture test.
struct Tone {
    static constexpr double kHz = 3000.0;
    static constexpr double kAmplitude = 0.5;
    static constexpr DWORD kRate = 44100;
    std::uint64_t frame = 0;
};

DWORD BASSENGINE_CALL ToneProc(HSTREAM, void* buffer, DWORD length, void* user)
{
    auto& tone = *static_cast<Tone*>(user);
    auto* out = static_cast<float*>(buffer);
    const DWORD frames = length / 8;
    for (DWORD i = 0; i < frames; ++i, ++tone.frame) {
        const double t = static_cast<double>(tone.frame % Tone::kRate) / Tone::kRate;
        out[2 * i] = out[2 * i + 1] = static_cast<float>(Tone::kAmplitude * std::sin(2.0 * std::numbers::pi * Tone::kHz * t));
    }
    return frames * 8;
}

// 3000 Hz at 44100 Hz with 8192 samples lies at bin 3000 * 8192 / 44100 = 557.3.
constexpr int kToneBin = 557;
bool AtTheTone(int bin) { return bin == kToneBin || bin == kToneBin + 1; }

struct Reading {
    int peak = 0;
    float level = 0.0f; // at the strongest bin
    float toneLevel = 0.0f; // at the tone's bins
};

bool ReadSpectrum(DWORD channel, Reading& reading)
{
    std::vector<float> values(4096);
    const DWORD used = BASS_ChannelGetData(channel, values.data(), BASS_DATA_FFT8192);
    if (used == static_cast<DWORD>(-1) || used < 8192u * 2 * 4)
        return false; // less than a whole frame heard so far
    reading.peak = StrongestBin(values);
    reading.level = values[reading.peak];
    reading.toneLevel = std::max(values[kToneBin], values[kToneBin + 1]);
    return true;
}

// Reads the channel every 50 ms until `done` holds or `limit` has passed; the limit only ends a
// run where the sound never comes, no result depends on how long it took.
template <typename Done>
bool ReadUntil(DWORD channel, Reading& reading, std::chrono::seconds limit, Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ReadSpectrum(channel, reading) && done(reading))
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

TEST(BassEnginePlayback, AStreamPlayedOnTheDefaultDeviceIsHeardOnItsMonitorWhileItsSpectrumShows)
{
    if (const char* reason = bassengine_test::NoSoundServerReason()) GTEST_SKIP() << reason;
    const int monitor = MonitorRecordDevice();
    ASSERT_GE(monitor, 0) << "no monitor of the sound server's null sink among the record devices "
                             "(tools/test starts the server)";
    ASSERT_TRUE(BASS_RecordInit(monitor)) << "error " << BASS_ErrorGetCode();
    const HRECORD recording = BASS_RecordStart(44100, 2, BASS_SAMPLE_FLOAT, KeepRecording, nullptr);
    ASSERT_NE(recording, 0u) << "error " << BASS_ErrorGetCode();

    Reading before;
    EXPECT_TRUE(ReadUntil(recording, before, 8s, [](const Reading&) { return true; })) << "the monitor records nothing";
    EXPECT_LT(before.toneLevel, 0.02f) << "the tone is in the sink before the stream plays";

    Tone tone;
    const HSTREAM stream = BASS_StreamCreate(Tone::kRate, 2, BASS_SAMPLE_FLOAT, ToneProc, &tone);
    ASSERT_NE(stream, 0u) << "error " << BASS_ErrorGetCode();
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE)) << "error " << BASS_ErrorGetCode();

    // Heard on the monitor and shown in the stream's own spectrum (what the engine counts as
    // heard: what the device has played) at the same moment.
    Reading heard;
    Reading shown;
    bool spectrumShown = false;
    const bool toneHeard = ReadUntil(recording, heard, 8s, [&](const Reading& r) {
        spectrumShown = ReadSpectrum(stream, shown) && AtTheTone(shown.peak);
        return AtTheTone(r.peak) && r.level > 0.1f && spectrumShown;
    });
    std::printf("[playback] monitor (device %d): peak at bin %d, magnitude %.3f; the stream's own spectrum: bin %d, %.3f\n",
                monitor, heard.peak, heard.level, shown.peak, shown.level);
    EXPECT_TRUE(toneHeard) << "the monitor's strongest bin is " << heard.peak << " (" << heard.level << "), not the tone's "
                           << kToneBin << " or " << kToneBin + 1;
    EXPECT_TRUE(spectrumShown) << "the stream's spectrum peaks at bin " << shown.peak;

    ASSERT_TRUE(BASS_ChannelStop(stream));
    Reading after;
    EXPECT_TRUE(ReadUntil(recording, after, 8s, [](const Reading& r) { return r.toneLevel < 0.02f; }))
        << "the tone is still heard (" << after.toneLevel << ") after the stream stopped";

    EXPECT_TRUE(BASS_StreamFree(stream));
    BASS_ChannelStop(recording);
    BASS_RecordFree();
}

} // namespace
