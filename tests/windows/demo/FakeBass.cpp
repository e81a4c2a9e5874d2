// A stand-in bass.dll that makes the demo meet BASS failures it cannot meet with the real
// engine. QUELLMOOR_FAKE_BASS chooses the failure:
//   old-version         reports version 2.3 (the default)
//   record-init-fails   version 2.4, one record device "Fake input" that cannot be initialised
//   record-start-fails  as above, but the device initialises and recording cannot start
//   default-device-fails  version 2.4, the default output device cannot be initialised
// It offers every call the demo imports.
#define BASSENGINE_BUILDING_BASS
#include "bassengine/bass.h"

#include <windows.h>

#include <cstring>

namespace {

enum class Failure { OldVersion, RecordInit, RecordStart, DefaultDevice };

Failure ChosenFailure()
{
    char value[64] = {};
    const DWORD length = GetEnvironmentVariableA("QUELLMOOR_FAKE_BASS", value, sizeof(value));
    if (length > 0 && length < sizeof(value)) {
        if (std::strcmp(value, "record-init-fails") == 0)
            return Failure::RecordInit;
        if (std::strcmp(value, "record-start-fails") == 0)
            return Failure::RecordStart;
        if (std::strcmp(value, "default-device-fails") == 0)
            return Failure::DefaultDevice;
    }
    return Failure::OldVersion;
}

int lastError = BASS_OK;

} // namespace

extern "C" {

DWORD BASSENGINE_CALL BASS_GetVersion(void)
{
    return ChosenFailure() == Failure::OldVersion ? 0x02030000 : 0x02040000;
}

int BASSENGINE_CALL BASS_ErrorGetCode(void)
{
    return lastError;
}

BOOL BASSENGINE_CALL BASS_Init(int, DWORD, DWORD, void*, const void*)
{
    if (ChosenFailure() == Failure::DefaultDevice) {
        lastError = BASS_ERROR_DEVICE;
        return FALSE;
    }
    return TRUE;
}

BOOL BASSENGINE_CALL BASS_Free(void)
{
    return TRUE;
}

BOOL BASSENGINE_CALL BASS_SetConfig(DWORD, DWORD)
{
    return TRUE;
}

BOOL BASSENGINE_CALL BASS_Stop(void)
{
    return TRUE;
}

BOOL BASSENGINE_CALL BASS_RecordGetDeviceInfo(DWORD device, BASS_DEVICEINFO* info)
{
    if (device != 0 || info == nullptr)
        return FALSE;
    info->name = "Fake input";
    info->driver = "fake";
    info->flags = BASS_DEVICE_ENABLED;
    return TRUE;
}

BOOL BASSENGINE_CALL BASS_RecordInit(int)
{
    if (ChosenFailure() == Failure::RecordInit) {
        lastError = BASS_ERROR_DEVICE;
        return FALSE;
    }
    return TRUE;
}

BOOL BASSENGINE_CALL BASS_RecordSetDevice(DWORD)
{
    lastError = BASS_ERROR_INIT;
    return FALSE;
}

BOOL BASSENGINE_CALL BASS_RecordFree(void)
{
    return TRUE;
}

HRECORD BASSENGINE_CALL BASS_RecordStart(DWORD, DWORD, DWORD, RECORDPROC*, void*)
{
    lastError = BASS_ERROR_BUSY;
    return 0;
}

} // extern "C"
