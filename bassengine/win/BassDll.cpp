// bass.dll: the exported BASS calls, each a guarded pass-through to the process's engine.
#include "BassInternal.h"

#include "Engine.h"
#include "ErrorState.h"
#include "WaveInCapture.h"
#include "WaveOutPlayback.h"

#include <windows.h>

#include <exception>
#include <memory>
#include <new>

namespace {

constexpr DWORD kVersion = 0x02041100; // 2.4.17.0

bassengine::Engine& engine()
{
    // The engine's threads (output clock, recordings) may run until the process ends, and a
    // host need not free everything before it exits. So the engine is never destroyed (no
    // thread is joined under the loader lock) and the DLL pins itself in memory once its
    // threads can exist, so that no thread outlives the code it runs.
    static bassengine::Engine* const instance = [] {
        HMODULE self = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                           reinterpret_cast<LPCWSTR>(&engine), &self);
        bassengine::Engine::Options options;
        options.systemCapture = bassengine::makeWaveInCapture();
        options.output = bassengine::makeWaveOutPlayback();
        return std::make_unique<bassengine::Engine>(std::move(options)).release();
    }();
    return *instance;
}

// Every export catches everything: no exception crosses into the host.
template <typename Result, typename Call>
Result guarded(Result failure, Call&& call)
{
    try {
        return call(engine());
    } catch (const std::bad_alloc&) {
        bassengine::setError(BASS_ERROR_MEM);
    } catch (...) {
        bassengine::setError(BASS_ERROR_UNKNOWN);
    }
    return failure;
}

constexpr DWORD kFailure = 0xFFFFFFFFu;

} // namespace

extern "C" {

void BassEngineInternal_SetError(int code) { bassengine::setError(code); }

HSTREAM BassEngineInternal_MixerStreamCreate(DWORD freq, DWORD chans, DWORD flags)
{
    return guarded<HSTREAM>(0, [&](auto& e) { return e.mixerStreamCreate(freq, chans, flags); });
}

BOOL BassEngineInternal_MixerStreamAddChannel(HSTREAM handle, DWORD channel, DWORD flags)
{
    return guarded<BOOL>(FALSE, [&](auto& e) { return e.mixerStreamAddChannel(handle, channel, flags); });
}

BOOL BassEngineInternal_MixerChannelRemove(DWORD handle)
{
    return guarded<BOOL>(FALSE, [&](auto& e) { return e.mixerChannelRemove(handle); });
}

HSTREAM BassEngineInternal_MixerChannelGetMixer(DWORD handle)
{
    return guarded<HSTREAM>(0, [&](auto& e) { return e.mixerChannelGetMixer(handle); });
}

DWORD BassEngineInternal_MixerChannelGetData(DWORD handle, void* buffer, DWORD length)
{
    return guarded<DWORD>(kFailure, [&](auto& e) { return e.mixerChannelGetData(handle, buffer, length); });
}

HSTREAM BassEngineInternal_SplitStreamCreate(DWORD channel, DWORD flags, const int* chanmap)
{
    return guarded<HSTREAM>(0, [&](auto& e) { return e.splitStreamCreate(channel, flags, chanmap); });
}

DWORD BassEngineInternal_SplitStreamGetSource(DWORD handle)
{
    return guarded<DWORD>(0, [&](auto& e) { return e.splitStreamGetSource(handle); });
}

DWORD BassEngineInternal_SplitStreamGetAvailable(DWORD handle)
{
    return guarded<DWORD>(kFailure, [&](auto& e) { return e.splitStreamGetAvailable(handle); });
}

DWORD BASSENGINE_CALL BASS_GetVersion(void) { return kVersion; }

int BASSENGINE_CALL BASS_ErrorGetCode(void) { return bassengine::lastError(); }

BOOL BASSENGINE_CALL BASS_Init(int device, DWORD freq, DWORD, void*, const void*)
{
    return guarded<BOOL>(FALSE, [&](auto& e) { return e.init(device, freq); });
}

BOOL BASSENGINE_CALL BASS_Free(void) { return guarded<BOOL>(FALSE, [&](auto& e) { return e.free(); }); }
BOOL BASSENGINE_CALL BASS_Start(void) { return guarded<BOOL>(FALSE, [&](auto& e) { return e.start(); }); }
BOOL BASSENGINE_CALL BASS_Stop(void) { return guarded<BOOL>(FALSE, [&](auto& e) { return e.stop(); }); }
BOOL BASSENGINE_CALL BASS_Pause(void) { return guarded<BOOL>(FALSE, [&](auto& e) { return e.pause(); }); }

BOOL BASSENGINE_CALL BASS_SetConfig(DWORD option, DWORD value)
{
    return guarded<BOOL>(FALSE, [&](auto& e) { return e.setConfig(option, value); });
}

DWORD BASSENGINE_CALL BASS_GetConfig(DWORD option)
{
    return guarded<DWORD>(kFailure, [&](auto& e) { return e.getConfig(option); });
}

HSTREAM BASSENGINE_CALL BASS_StreamCreate(DWORD freq, DWORD chans, DWORD flags, STREAMPROC* proc, void* user)
{
    return guarded<HSTREAM>(0, [&](auto& e) { return e.streamCreate(freq, chans, flags, proc, user); });
}

HSTREAM BASSENGINE_CALL BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags)
{
    return guarded<HSTREAM>(0, [&](auto& e) { return e.streamCreateFile(mem != FALSE, file, offset, length, flags); });
}

DWORD BASSENGINE_CALL BASS_StreamPutData(HSTREAM handle, const void* buffer, DWORD length)
{
    return guarded<DWORD>(kFailure, [&](auto& e) { return e.streamPutData(handle, buffer, length); });
}

BOOL BASSENGINE_CALL BASS_StreamFree(HSTREAM handle) { return guarded<BOOL>(FALSE, [&](auto& e) { return e.streamFree(handle); }); }

BOOL BASSENGINE_CALL BASS_ChannelPlay(DWORD handle, BOOL restart)
{
    return guarded<BOOL>(FALSE, [&](auto& e) { return e.channelPlay(handle, restart); });
}

BOOL BASSENGINE_CALL BASS_ChannelPause(DWORD handle) { return guarded<BOOL>(FALSE, [&](auto& e) { return e.channelPause(handle); }); }
BOOL BASSENGINE_CALL BASS_ChannelStop(DWORD handle) { return guarded<BOOL>(FALSE, [&](auto& e) { return e.channelStop(handle); }); }

DWORD BASSENGINE_CALL BASS_ChannelIsActive(DWORD handle)
{
    return guarded<DWORD>(BASS_ACTIVE_STOPPED, [&](auto& e) { return e.channelIsActive(handle); });
}

BOOL BASSENGINE_CALL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info)
{
    return guarded<BOOL>(FALSE, [&](auto& e) { return e.channelGetInfo(handle, info); });
}

double BASSENGINE_CALL BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos)
{
    return guarded<double>(-1.0, [&](auto& e) { return e.channelBytes2Seconds(handle, pos); });
}

BOOL BASSENGINE_CALL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value)
{
    return guarded<BOOL>(FALSE, [&](auto& e) { return e.channelSetAttribute(handle, attrib, value); });
}

BOOL BASSENGINE_CALL BASS_ChannelGetAttribute(DWORD handle, DWORD attrib, float* value)
{
    return guarded<BOOL>(FALSE, [&](auto& e) { return e.channelGetAttribute(handle, attrib, value); });
}

DWORD BASSENGINE_CALL BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length)
{
    return guarded<DWORD>(kFailure, [&](auto& e) { return e.channelGetData(handle, buffer, length); });
}

BOOL BASSENGINE_CALL BASS_RecordGetDeviceInfo(DWORD device, BASS_DEVICEINFO* info)
{
    return guarded<BOOL>(FALSE, [&](auto& e) { return e.recordGetDeviceInfo(device, info); });
}

BOOL BASSENGINE_CALL BASS_RecordInit(int device) { return guarded<BOOL>(FALSE, [&](auto& e) { return e.recordInit(device); }); }
BOOL BASSENGINE_CALL BASS_RecordSetDevice(DWORD device) { return guarded<BOOL>(FALSE, [&](auto& e) { return e.recordSetDevice(device); }); }
DWORD BASSENGINE_CALL BASS_RecordGetDevice(void) { return guarded<DWORD>(kFailure, [&](auto& e) { return e.recordGetDevice(); }); }
BOOL BASSENGINE_CALL BASS_RecordFree(void) { return guarded<BOOL>(FALSE, [&](auto& e) { return e.recordFree(); }); }

HRECORD BASSENGINE_CALL BASS_RecordStart(DWORD freq, DWORD chans, DWORD flags, RECORDPROC* proc, void* user)
{
    return guarded<HRECORD>(0, [&](auto& e) { return e.recordStart(freq, chans, flags, proc, user); });
}

} // extern "C"
