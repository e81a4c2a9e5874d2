#pragma once
// Declarations of the BASSWASAPI 2.4 calls, records and constants that bassengine implements,
// written from the add-on's public documentation. Our devices are simulated outputs.
#include "bassengine/bass.h"

#if defined(_WIN32)
#if defined(BASSENGINE_BUILDING_BASSWASAPI)
#define BASSENGINE_WASAPI_API __declspec(dllexport)
#else
#define BASSENGINE_WASAPI_API __declspec(dllimport)
#endif
#else
#define BASSENGINE_WASAPI_API
#endif

extern "C" {

#define BASS_ERROR_WASAPI 5000
#define BASS_ERROR_WASAPI_BUFFER 5001

// Device information flags (BASS_WASAPI_DEVICEINFO flags)
#define BASS_DEVICE_LOOPBACK 8
#define BASS_DEVICE_INPUT 16
#define BASS_DEVICE_UNPLUGGED 32
#define BASS_DEVICE_DISABLED 64

// Device types
#define BASS_WASAPI_TYPE_SPEAKERS 1
#define BASS_WASAPI_TYPE_HEADPHONES 3

// Initialisation flags
#define BASS_WASAPI_SHARED 0
#define BASS_WASAPI_EXCLUSIVE 1
#define BASS_WASAPI_AUTOFORMAT 2
#define BASS_WASAPI_BUFFER 4

// Sample formats (BASS_WASAPI_INFO format)
#define BASS_WASAPI_FORMAT_FLOAT 0
#define BASS_WASAPI_FORMAT_16BIT 2

typedef struct {
    const char* name;
    const char* id;
    DWORD type;
    DWORD flags;
    float minperiod;
    float defperiod;
    DWORD mixfreq;
    DWORD mixchans;
} BASS_WASAPI_DEVICEINFO;

typedef struct {
    DWORD initflags;
    DWORD freq;
    DWORD chans;
    DWORD format;
    DWORD buflen;
    float volmax;
    float volmin;
    float volstep;
} BASS_WASAPI_INFO;

typedef DWORD(BASSENGINE_CALL WASAPIPROC)(void* buffer, DWORD length, void* user);
#define WASAPIPROC_PUSH ((WASAPIPROC*)0)
#define WASAPIPROC_BASS ((WASAPIPROC*)-1)

BASSENGINE_WASAPI_API DWORD BASSENGINE_CALL BASS_WASAPI_GetVersion(void);
BASSENGINE_WASAPI_API BOOL BASSENGINE_CALL BASS_WASAPI_GetDeviceInfo(DWORD device, BASS_WASAPI_DEVICEINFO* info);
BASSENGINE_WASAPI_API BOOL BASSENGINE_CALL BASS_WASAPI_Init(int device, DWORD freq, DWORD chans, DWORD flags, float buffer, float period, WASAPIPROC* proc, void* user);
BASSENGINE_WASAPI_API BOOL BASSENGINE_CALL BASS_WASAPI_Free(void);
BASSENGINE_WASAPI_API BOOL BASSENGINE_CALL BASS_WASAPI_Start(void);
BASSENGINE_WASAPI_API BOOL BASSENGINE_CALL BASS_WASAPI_Stop(BOOL reset);
BASSENGINE_WASAPI_API BOOL BASSENGINE_CALL BASS_WASAPI_IsStarted(void);
BASSENGINE_WASAPI_API DWORD BASSENGINE_CALL BASS_WASAPI_GetDevice(void);
BASSENGINE_WASAPI_API BOOL BASSENGINE_CALL BASS_WASAPI_SetDevice(DWORD device);
BASSENGINE_WASAPI_API BOOL BASSENGINE_CALL BASS_WASAPI_GetInfo(BASS_WASAPI_INFO* info);
BASSENGINE_WASAPI_API DWORD BASSENGINE_CALL BASS_WASAPI_GetData(void* buffer, DWORD length);
BASSENGINE_WASAPI_API BOOL BASSENGINE_CALL BASS_WASAPI_Lock(BOOL lock);

} // extern "C"
