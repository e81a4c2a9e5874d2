// bassmix.dll: mixer and splitter streams. Their channels live in bass.dll's engine next to
// every other channel, and the engine's code runs there, so each call is forwarded to bass.dll.
#include "BassInternal.h"

#include "bassengine/bassmix.h"

namespace {
constexpr DWORD kVersion = 0x02041100; // 2.4.17.0
}

extern "C" {

DWORD BASSENGINE_CALL BASS_Mixer_GetVersion(void) { return kVersion; }

HSTREAM BASSENGINE_CALL BASS_Mixer_StreamCreate(DWORD freq, DWORD chans, DWORD flags)
{
    return BassEngineInternal_MixerStreamCreate(freq, chans, flags);
}

BOOL BASSENGINE_CALL BASS_Mixer_StreamAddChannel(HSTREAM handle, DWORD channel, DWORD flags)
{
    return BassEngineInternal_MixerStreamAddChannel(handle, channel, flags);
}

BOOL BASSENGINE_CALL BASS_Mixer_ChannelRemove(DWORD handle) { return BassEngineInternal_MixerChannelRemove(handle); }

HSTREAM BASSENGINE_CALL BASS_Mixer_ChannelGetMixer(DWORD handle) { return BassEngineInternal_MixerChannelGetMixer(handle); }

DWORD BASSENGINE_CALL BASS_Mixer_ChannelGetData(DWORD handle, void* buffer, DWORD length)
{
    return BassEngineInternal_MixerChannelGetData(handle, buffer, length);
}

HSTREAM BASSENGINE_CALL BASS_Split_StreamCreate(DWORD channel, DWORD flags, const int* chanmap)
{
    return BassEngineInternal_SplitStreamCreate(channel, flags, chanmap);
}

DWORD BASSENGINE_CALL BASS_Split_StreamGetSource(DWORD handle) { return BassEngineInternal_SplitStreamGetSource(handle); }

DWORD BASSENGINE_CALL BASS_Split_StreamGetAvailable(DWORD handle) { return BassEngineInternal_SplitStreamGetAvailable(handle); }

} // extern "C"
