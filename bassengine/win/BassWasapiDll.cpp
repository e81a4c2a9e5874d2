// basswasapi.dll: simulated WASAPI output devices. Errors are reported through bass.dll's
// per-thread error code, as the add-on's callers read them with BASS_ErrorGetCode.
#include "BassInternal.h"

#include "bassengine/basswasapi.h"

#include "WasapiOutputs.h"

#include <windows.h>

#include <memory>
#include <new>

namespace {

constexpr DWORD kVersion = 0x02040400; // 2.4.4.0
constexpr DWORD kFailure = 0xFFFFFFFFu;

bassengine::WasapiOutputs& outputs()
{
    // Never destroyed and pinned in memory, for the reasons given in bass.dll: device threads
    // may still run when the process ends.
    static bassengine::WasapiOutputs* const instance = [] {
        HMODULE self = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                           reinterpret_cast<LPCWSTR>(&outputs), &self);
        return std::make_unique<bassengine::WasapiOutputs>(&BassEngineInternal_SetError).release();
    }();
    return *instance;
}

template <typename Result, typename Call>
Result guarded(Result failure, Call&& call)
{
    try {
        return call(outputs());
    } catch (const std::bad_alloc&) {
        BassEngineInternal_SetError(BASS_ERROR_MEM);
    } catch (...) {
        BassEngineInternal_SetError(BASS_ERROR_UNKNOWN);
    }
    return failure;
}

} // namespace

extern "C" {

DWORD BASSENGINE_CALL BASS_WASAPI_GetVersion(void) { return kVersion; }

BOOL BASSENGINE_CALL BASS_WASAPI_GetDeviceInfo(DWORD device, BASS_WASAPI_DEVICEINFO* info)
{
    return guarded<BOOL>(FALSE, [&](auto& o) { return o.getDeviceInfo(device, info); });
}

BOOL BASSENGINE_CALL BASS_WASAPI_Init(int device, DWORD freq, DWORD chans, DWORD flags, float buffer, float period, WASAPIPROC* proc, void* user)
{
    return guarded<BOOL>(FALSE, [&](auto& o) { return o.init(device, freq, chans, flags, buffer, period, proc, user); });
}

BOOL BASSENGINE_CALL BASS_WASAPI_Free(void) { return guarded<BOOL>(FALSE, [&](auto& o) { return o.free(); }); }
BOOL BASSENGINE_CALL BASS_WASAPI_Start(void) { return guarded<BOOL>(FALSE, [&](auto& o) { return o.start(); }); }
BOOL BASSENGINE_CALL BASS_WASAPI_Stop(BOOL reset) { return guarded<BOOL>(FALSE, [&](auto& o) { return o.stop(reset); }); }
BOOL BASSENGINE_CALL BASS_WASAPI_IsStarted(void) { return guarded<BOOL>(FALSE, [&](auto& o) { return o.isStarted(); }); }
DWORD BASSENGINE_CALL BASS_WASAPI_GetDevice(void) { return guarded<DWORD>(kFailure, [&](auto& o) { return o.getDevice(); }); }
BOOL BASSENGINE_CALL BASS_WASAPI_SetDevice(DWORD device) { return guarded<BOOL>(FALSE, [&](auto& o) { return o.setDevice(device); }); }
BOOL BASSENGINE_CALL BASS_WASAPI_GetInfo(BASS_WASAPI_INFO* info) { return guarded<BOOL>(FALSE, [&](auto& o) { return o.getInfo(info); }); }

DWORD BASSENGINE_CALL BASS_WASAPI_GetData(void* buffer, DWORD length)
{
    return guarded<DWORD>(kFailure, [&](auto& o) { return o.getData(buffer, length); });
}

BOOL BASSENGINE_CALL BASS_WASAPI_Lock(BOOL lock) { return guarded<BOOL>(FALSE, [&](auto& o) { return o.lock(lock); }); }

} // extern "C"
