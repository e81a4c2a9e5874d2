#pragma once
// The sound server's null sink as the tests hear it: tools/test starts a PulseAudio server with a
// null sink in the Wine runtime, and Wine lists the sink's monitor as a waveIn record device that
// records whatever is played into the sink.
#include "bassengine/bass.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace bassengine_test {

// Why this machine has no sound server at all (the emulated 32-bit machine sets it), or null: a
// test that needs the server skips there with that reason and fails anywhere else.
inline const char* NoSoundServerReason()
{
    return std::getenv("ONDAVIX_NO_SOUND_SERVER");
}

// The record device number of the null sink's monitor, or -1.
inline int MonitorRecordDevice()
{
    BASS_DEVICEINFO info{};
    for (DWORD device = 0; BASS_RecordGetDeviceInfo(device, &info); ++device) {
        if (info.name != nullptr && std::string(info.name).find("Monitor of") != std::string::npos)
            return static_cast<int>(device);
    }
    return -1;
}

inline BOOL BASSENGINE_CALL KeepRecording(HRECORD, const void*, DWORD, void*) { return TRUE; }

// The strongest of `values` past the DC bin.
inline int StrongestBin(const std::vector<float>& values)
{
    int peak = 1;
    for (int bin = 1; bin < static_cast<int>(values.size()); ++bin) {
        if (values[bin] > values[peak]) peak = bin;
    }
    return peak;
}

} // namespace bassengine_test
