#pragma once
// What bass.dll shares with its add-ons bassmix.dll and basswasapi.dll beyond the public API:
// the mixer and splitter calls of the process's one channel engine, and the per-thread BASS
// error code. bass.dll exports these C functions; the add-ons link against its import library.
// The engine's code runs in bass.dll only, so that every error lands in bass.dll's error state.
#include "bassengine/bass.h"

#if defined(BASSENGINE_BUILDING_BASS)
#define BASSENGINE_INTERNAL_API __declspec(dllexport)
#else
#define BASSENGINE_INTERNAL_API __declspec(dllimport)
#endif

extern "C" {
BASSENGINE_INTERNAL_API HSTREAM BassEngineInternal_MixerStreamCreate(DWORD freq, DWORD chans, DWORD flags);
BASSENGINE_INTERNAL_API BOOL BassEngineInternal_MixerStreamAddChannel(HSTREAM handle, DWORD channel, DWORD flags);
BASSENGINE_INTERNAL_API BOOL BassEngineInternal_MixerChannelRemove(DWORD handle);
BASSENGINE_INTERNAL_API HSTREAM BassEngineInternal_MixerChannelGetMixer(DWORD handle);
BASSENGINE_INTERNAL_API DWORD BassEngineInternal_MixerChannelGetData(DWORD handle, void* buffer, DWORD length);
BASSENGINE_INTERNAL_API HSTREAM BassEngineInternal_SplitStreamCreate(DWORD channel, DWORD flags, const int* chanmap);
BASSENGINE_INTERNAL_API DWORD BassEngineInternal_SplitStreamGetSource(DWORD handle);
BASSENGINE_INTERNAL_API DWORD BassEngineInternal_SplitStreamGetAvailable(DWORD handle);
// Sets the calling thread's BASS error code, as BASS_ErrorGetCode reports it.
BASSENGINE_INTERNAL_API void BassEngineInternal_SetError(int code);
}
