#pragma once
// Declarations of the BASSmix 2.4 calls and constants that bassengine implements (mixer and
// splitter streams), written from the add-on's public documentation.
#include "bassengine/bass.h"

#if defined(_WIN32)
#if defined(BASSENGINE_BUILDING_BASSMIX)
#define BASSENGINE_MIX_API __declspec(dllexport)
#else
#define BASSENGINE_MIX_API __declspec(dllimport)
#endif
#else
#define BASSENGINE_MIX_API
#endif

extern "C" {

// Mixer stream flags (BASS_Mixer_StreamCreate)
#define BASS_MIXER_POSEX 0x2000
#define BASS_MIXER_END 0x10000
#define BASS_MIXER_NONSTOP 0x20000

// Source flags (BASS_Mixer_StreamAddChannel)
#define BASS_MIXER_CHAN_BUFFER 0x2000
#define BASS_MIXER_BUFFER BASS_MIXER_CHAN_BUFFER

// Splitter flags (BASS_Split_StreamCreate)
#define BASS_SPLIT_SLAVE 0x1000

#define BASS_ATTRIB_MIXER_LATENCY 0x15000

// Configuration options (BASS_SetConfig / BASS_GetConfig of bass.dll)
#define BASS_CONFIG_MIXER_BUFFER 0x10601
#define BASS_CONFIG_SPLIT_BUFFER 0x10610

#define BASS_CTYPE_STREAM_MIXER 0x10800
#define BASS_CTYPE_STREAM_SPLIT 0x10801

BASSENGINE_MIX_API DWORD BASSENGINE_CALL BASS_Mixer_GetVersion(void);
BASSENGINE_MIX_API HSTREAM BASSENGINE_CALL BASS_Mixer_StreamCreate(DWORD freq, DWORD chans, DWORD flags);
BASSENGINE_MIX_API BOOL BASSENGINE_CALL BASS_Mixer_StreamAddChannel(HSTREAM handle, DWORD channel, DWORD flags);
BASSENGINE_MIX_API BOOL BASSENGINE_CALL BASS_Mixer_ChannelRemove(DWORD handle);
BASSENGINE_MIX_API HSTREAM BASSENGINE_CALL BASS_Mixer_ChannelGetMixer(DWORD handle);
BASSENGINE_MIX_API DWORD BASSENGINE_CALL BASS_Mixer_ChannelGetData(DWORD handle, void* buffer, DWORD length);
BASSENGINE_MIX_API HSTREAM BASSENGINE_CALL BASS_Split_StreamCreate(DWORD channel, DWORD flags, const int* chanmap);
BASSENGINE_MIX_API DWORD BASSENGINE_CALL BASS_Split_StreamGetSource(DWORD handle);
BASSENGINE_MIX_API DWORD BASSENGINE_CALL BASS_Split_StreamGetAvailable(DWORD handle);

} // extern "C"
