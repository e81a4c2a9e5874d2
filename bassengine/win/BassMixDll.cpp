// bassmix.dll: mixer and splitter streams. Their channels live in bass.dll's engine, next to
// every other channel, so this DLL only forwards each call to it.
#include "BassInternal.h"

#include "bassengine/bassmix.h"

#include "Engine.h"

#include <new>

namespace {

constexpr DWORD kVersion = 0x02041100; // 2.4.17.0
constexpr DWORD kFailure = 0xFFFFFFFFu;

template <typename Result, typename Call>
Result guarded(Result failure, Call&& call)
{
    try {
        bassengine::Engine* engine = BassEngineInternal_Engine();
        if (engine == nullptr) {
            BassEngineInternal_SetError(BASS_ERROR_MEM);
            return failure;
        }
        return call(*engine);
    } catch (const std::bad_alloc&) {
        BassEngineInternal_SetError(BASS_ERROR_MEM);
    } catch (...) {
        BassEngineInternal_SetError(BASS_ERROR_UNKNOWN);
    }
    return failure;
}

} // namespace

extern "C" {

DWORD BASSENGINE_CALL BASS_Mixer_GetVersion(void) { return kVersion; }

HSTREAM BASSENGINE_CALL BASS_Mixer_StreamCreate(DWORD freq, DWORD chans, DWORD flags)
{
    return guarded<HSTREAM>(0, [&](auto& e) { return e.mixerStreamCreate(freq, chans, flags); });
}

BOOL BASSENGINE_CALL BASS_Mixer_StreamAddChannel(HSTREAM handle, DWORD channel, DWORD flags)
{
    return guarded<BOOL>(FALSE, [&](auto& e) { return e.mixerStreamAddChannel(handle, channel, flags); });
}

BOOL BASSENGINE_CALL BASS_Mixer_ChannelRemove(DWORD handle)
{
    return guarded<BOOL>(FALSE, [&](auto& e) { return e.mixerChannelRemove(handle); });
}

HSTREAM BASSENGINE_CALL BASS_Mixer_ChannelGetMixer(DWORD handle)
{
    return guarded<HSTREAM>(0, [&](auto& e) { return e.mixerChannelGetMixer(handle); });
}

DWORD BASSENGINE_CALL BASS_Mixer_ChannelGetData(DWORD handle, void* buffer, DWORD length)
{
    return guarded<DWORD>(kFailure, [&](auto& e) { return e.mixerChannelGetData(handle, buffer, length); });
}

HSTREAM BASSENGINE_CALL BASS_Split_StreamCreate(DWORD channel, DWORD flags, const int* chanmap)
{
    return guarded<HSTREAM>(0, [&](auto& e) { return e.splitStreamCreate(channel, flags, chanmap); });
}

DWORD BASSENGINE_CALL BASS_Split_StreamGetSource(DWORD handle)
{
    return guarded<DWORD>(0, [&](auto& e) { return e.splitStreamGetSource(handle); });
}

DWORD BASSENGINE_CALL BASS_Split_StreamGetAvailable(DWORD handle)
{
    return guarded<DWORD>(kFailure, [&](auto& e) { return e.splitStreamGetAvailable(handle); });
}

} // extern "C"
