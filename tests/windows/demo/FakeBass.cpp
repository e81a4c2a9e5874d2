// A bass.dll that reports version 2.3: the demo must say so and end before showing its
// window. It offers every call the demo imports; none but the version is meant to be used.
#define BASSENGINE_BUILDING_BASS
#include "bassengine/bass.h"

extern "C" {

DWORD BASSENGINE_CALL BASS_GetVersion(void)
{
    return 0x02030000;
}

int BASSENGINE_CALL BASS_ErrorGetCode(void)
{
    return BASS_ERROR_UNKNOWN;
}

BOOL BASSENGINE_CALL BASS_Init(int, DWORD, DWORD, void*, const void*)
{
    return FALSE;
}

BOOL BASSENGINE_CALL BASS_Free(void)
{
    return FALSE;
}

BOOL BASSENGINE_CALL BASS_Stop(void)
{
    return FALSE;
}

BOOL BASSENGINE_CALL BASS_RecordGetDeviceInfo(DWORD, BASS_DEVICEINFO*)
{
    return FALSE;
}

BOOL BASSENGINE_CALL BASS_RecordInit(int)
{
    return FALSE;
}

BOOL BASSENGINE_CALL BASS_RecordSetDevice(DWORD)
{
    return FALSE;
}

BOOL BASSENGINE_CALL BASS_RecordFree(void)
{
    return FALSE;
}

HRECORD BASSENGINE_CALL BASS_RecordStart(DWORD, DWORD, DWORD, RECORDPROC*, void*)
{
    return 0;
}

} // extern "C"
