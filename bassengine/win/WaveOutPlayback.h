#pragma once
// The system's output devices through the waveOut API, for the engine's output (BASS_Init).
#include "OutputSink.h"

#include <windows.h>
#include <mmsystem.h>

#include <memory>

namespace bassengine {

// The waveOut calls the playback makes: winmm's own, or a test's stand-ins for failures no real
// device can be made to show.
struct WaveOutApi {
    decltype(&::waveOutGetNumDevs) getNumDevs;
    decltype(&::waveOutOpen) open;
    decltype(&::waveOutPrepareHeader) prepareHeader;
    decltype(&::waveOutUnprepareHeader) unprepareHeader;
    decltype(&::waveOutWrite) write;
    decltype(&::waveOutReset) reset;
    decltype(&::waveOutClose) close;
};

WaveOutApi systemWaveOut();

std::unique_ptr<OutputBackend> makeWaveOutPlayback(const WaveOutApi& api = systemWaveOut());

} // namespace bassengine
