#pragma once
// Declarations of the BASS 2.4 calls, records and constants that bassengine implements, written
// from the library's public documentation. Hosts compile against this header and link either
// our bass.dll or the original one: names, record layouts, numbers and the stdcall convention
// of 32-bit builds match. Only what bassengine implements is declared.
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define BASSENGINE_CALL __stdcall
#else
#define BASSENGINE_CALL
#endif

#if defined(_WIN32)
#if defined(BASSENGINE_BUILDING_BASS)
#define BASSENGINE_BASS_API __declspec(dllexport)
#else
#define BASSENGINE_BASS_API __declspec(dllimport)
#endif
#else
#define BASSENGINE_BASS_API
#endif

extern "C" {

// The same types as the platform's own headers, so both can be included in one unit.
typedef unsigned char BYTE;
typedef unsigned short WORD;
#if defined(_WIN32)
typedef unsigned long DWORD;
#else
typedef std::uint32_t DWORD;
#endif
typedef std::uint64_t QWORD;
typedef int BOOL;
#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

typedef DWORD HSTREAM;
typedef DWORD HRECORD;
typedef DWORD HSAMPLE;
typedef DWORD HPLUGIN;

#define BASSVERSION 0x204

// Error codes (BASS_ErrorGetCode)
#define BASS_OK 0
#define BASS_ERROR_MEM 1
#define BASS_ERROR_FILEOPEN 2
#define BASS_ERROR_DRIVER 3
#define BASS_ERROR_HANDLE 5
#define BASS_ERROR_FORMAT 6
#define BASS_ERROR_POSITION 7
#define BASS_ERROR_INIT 8
#define BASS_ERROR_START 9
#define BASS_ERROR_ALREADY 14
#define BASS_ERROR_NOTAUDIO 17
#define BASS_ERROR_NOCHAN 18
#define BASS_ERROR_ILLTYPE 19
#define BASS_ERROR_ILLPARAM 20
#define BASS_ERROR_DEVICE 23
#define BASS_ERROR_NOPLAY 24
#define BASS_ERROR_FREQ 25
#define BASS_ERROR_NOTFILE 27
#define BASS_ERROR_NOTAVAIL 37
#define BASS_ERROR_DECODE 38
#define BASS_ERROR_FILEFORM 41
#define BASS_ERROR_ENDED 45
#define BASS_ERROR_BUSY 46
#define BASS_ERROR_UNKNOWN -1

// Sample and stream flags
#define BASS_SAMPLE_8BITS 1
#define BASS_SAMPLE_MONO 2
#define BASS_SAMPLE_LOOP 4
#define BASS_SAMPLE_FLOAT 256
#define BASS_ORIGRES_FLOAT 0x10000
#define BASS_STREAM_PRESCAN 0x20000
#define BASS_STREAM_AUTOFREE 0x40000
#define BASS_STREAM_DECODE 0x200000
#define BASS_UNICODE 0x80000000

// Channel types (BASS_CHANNELINFO ctype)
#define BASS_CTYPE_RECORD 2
#define BASS_CTYPE_STREAM 0x10000
#define BASS_CTYPE_STREAM_WAV_PCM 0x50001
#define BASS_CTYPE_STREAM_WAV_FLOAT 0x50003

// BASS_ChannelIsActive results
#define BASS_ACTIVE_STOPPED 0
#define BASS_ACTIVE_PLAYING 1
#define BASS_ACTIVE_STALLED 2
#define BASS_ACTIVE_PAUSED 3
#define BASS_ACTIVE_PAUSED_DEVICE 4

// Channel attributes
#define BASS_ATTRIB_FREQ 1
#define BASS_ATTRIB_VOL 2
#define BASS_ATTRIB_PAN 3

// BASS_ChannelGetData flags
#define BASS_DATA_AVAILABLE 0
#define BASS_DATA_FLOAT 0x40000000
#define BASS_DATA_FFT256 0x80000000
#define BASS_DATA_FFT512 0x80000001
#define BASS_DATA_FFT1024 0x80000002
#define BASS_DATA_FFT2048 0x80000003
#define BASS_DATA_FFT4096 0x80000004
#define BASS_DATA_FFT8192 0x80000005
#define BASS_DATA_FFT16384 0x80000006
#define BASS_DATA_FFT32768 0x80000007
#define BASS_DATA_FFT_INDIVIDUAL 0x10
#define BASS_DATA_FFT_NOWINDOW 0x20
#define BASS_DATA_FFT_REMOVEDC 0x40
#define BASS_DATA_FFT_COMPLEX 0x80
#define BASS_DATA_FFT_NYQUIST 0x100
#define BASS_DATA_NOREMOVE 0x10000000
#define BASS_DATA_FIXED 0x20000000

// Configuration options (BASS_SetConfig / BASS_GetConfig)
#define BASS_CONFIG_BUFFER 0
#define BASS_CONFIG_REC_BUFFER 19

#define BASS_RECORD_PAUSE 0x8000

// Stream procedures
#define BASS_STREAMPROC_END 0x80000000
#define STREAMPROC_DUMMY ((STREAMPROC*)0)
#define STREAMPROC_PUSH ((STREAMPROC*)-1)

// Device information flags
#define BASS_DEVICE_ENABLED 1
#define BASS_DEVICE_DEFAULT 2
#define BASS_DEVICE_INIT 4
#define BASS_DEVICE_TYPE_MASK 0xff000000
#define BASS_DEVICE_TYPE_LINE 0x03000000
#define BASS_DEVICE_TYPE_MICROPHONE 0x05000000

typedef struct {
    const char* name;   // description, 8-bit text
    const char* driver; // driver identifier
    DWORD flags;
} BASS_DEVICEINFO;

typedef struct {
    DWORD freq;
    DWORD chans;
    DWORD flags;
    DWORD ctype;
    DWORD origres;
    HPLUGIN plugin;
    HSAMPLE sample;
    const char* filename;
} BASS_CHANNELINFO;

typedef DWORD(BASSENGINE_CALL STREAMPROC)(HSTREAM handle, void* buffer, DWORD length, void* user);
typedef BOOL(BASSENGINE_CALL RECORDPROC)(HRECORD handle, const void* buffer, DWORD length, void* user);

BASSENGINE_BASS_API DWORD BASSENGINE_CALL BASS_GetVersion(void);
BASSENGINE_BASS_API int BASSENGINE_CALL BASS_ErrorGetCode(void);
BASSENGINE_BASS_API BOOL BASSENGINE_CALL BASS_Init(int device, DWORD freq, DWORD flags, void* win, const void* dsguid);
BASSENGINE_BASS_API BOOL BASSENGINE_CALL BASS_Free(void);
BASSENGINE_BASS_API BOOL BASSENGINE_CALL BASS_Start(void);
BASSENGINE_BASS_API BOOL BASSENGINE_CALL BASS_Stop(void);
BASSENGINE_BASS_API BOOL BASSENGINE_CALL BASS_Pause(void);
BASSENGINE_BASS_API BOOL BASSENGINE_CALL BASS_SetConfig(DWORD option, DWORD value);
BASSENGINE_BASS_API DWORD BASSENGINE_CALL BASS_GetConfig(DWORD option);

BASSENGINE_BASS_API HSTREAM BASSENGINE_CALL BASS_StreamCreate(DWORD freq, DWORD chans, DWORD flags, STREAMPROC* proc, void* user);
BASSENGINE_BASS_API HSTREAM BASSENGINE_CALL BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags);
BASSENGINE_BASS_API DWORD BASSENGINE_CALL BASS_StreamPutData(HSTREAM handle, const void* buffer, DWORD length);
BASSENGINE_BASS_API BOOL BASSENGINE_CALL BASS_StreamFree(HSTREAM handle);

BASSENGINE_BASS_API BOOL BASSENGINE_CALL BASS_ChannelPlay(DWORD handle, BOOL restart);
BASSENGINE_BASS_API BOOL BASSENGINE_CALL BASS_ChannelPause(DWORD handle);
BASSENGINE_BASS_API BOOL BASSENGINE_CALL BASS_ChannelStop(DWORD handle);
BASSENGINE_BASS_API DWORD BASSENGINE_CALL BASS_ChannelIsActive(DWORD handle);
BASSENGINE_BASS_API BOOL BASSENGINE_CALL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info);
BASSENGINE_BASS_API double BASSENGINE_CALL BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos);
BASSENGINE_BASS_API BOOL BASSENGINE_CALL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value);
BASSENGINE_BASS_API BOOL BASSENGINE_CALL BASS_ChannelGetAttribute(DWORD handle, DWORD attrib, float* value);
BASSENGINE_BASS_API DWORD BASSENGINE_CALL BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length);

BASSENGINE_BASS_API BOOL BASSENGINE_CALL BASS_RecordGetDeviceInfo(DWORD device, BASS_DEVICEINFO* info);
BASSENGINE_BASS_API BOOL BASSENGINE_CALL BASS_RecordInit(int device);
BASSENGINE_BASS_API BOOL BASSENGINE_CALL BASS_RecordSetDevice(DWORD device);
BASSENGINE_BASS_API DWORD BASSENGINE_CALL BASS_RecordGetDevice(void);
BASSENGINE_BASS_API BOOL BASSENGINE_CALL BASS_RecordFree(void);
BASSENGINE_BASS_API HRECORD BASSENGINE_CALL BASS_RecordStart(DWORD freq, DWORD chans, DWORD flags, RECORDPROC* proc, void* user);

} // extern "C"
