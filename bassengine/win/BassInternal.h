#pragma once
// What bass.dll shares with its add-ons bassmix.dll and basswasapi.dll beyond the public API:
// the one channel engine of the process and the per-thread BASS error code. bass.dll exports
// these C functions; the add-ons link against its import library.
#include "bassengine/bass.h"

#if defined(BASSENGINE_BUILDING_BASS)
#define BASSENGINE_INTERNAL_API __declspec(dllexport)
#else
#define BASSENGINE_INTERNAL_API __declspec(dllimport)
#endif

namespace bassengine {
class Engine;
}

extern "C" {
// The process's engine (created on first use, lives until the process ends).
BASSENGINE_INTERNAL_API bassengine::Engine* BassEngineInternal_Engine(void);
// Sets the calling thread's BASS error code, as BASS_ErrorGetCode reports it.
BASSENGINE_INTERNAL_API void BassEngineInternal_SetError(int code);
}
