/* A host linked against the archive's import library: a view in a window of its own, bound to a
 * stream of the BASS-compatible engine shipped beside it, drawn for a moment, freed. Exits 0 when
 * every step did what the interface promises and prints the step that did not otherwise. */
#include <windows.h>
#include <math.h>
#include <stdio.h>

#include "ondavix/OndavixDefs.h"

/* The few engine calls this host needs, bound at run time: the archive ships the engine's DLLs
 * for trying Ondavix out, not an SDK for them. */
typedef DWORD(CALLBACK *StreamProc)(DWORD stream, void *buffer, DWORD length, void *user);
typedef BOOL(WINAPI *InitFn)(int device, DWORD freq, DWORD flags, HWND window, const void *guid);
typedef DWORD(WINAPI *StreamCreateFn)(DWORD freq, DWORD chans, DWORD flags, StreamProc proc, void *user);
typedef BOOL(WINAPI *ChannelPlayFn)(DWORD handle, BOOL restart);
typedef BOOL(WINAPI *FreeFn)(void);

static double phase;

static DWORD CALLBACK Sine(DWORD stream, void *buffer, DWORD length, void *user)
{
    float *out = (float *)buffer;
    DWORD i;
    (void)stream;
    (void)user;
    for (i = 0; i < length / 8; ++i) {
        out[2 * i] = out[2 * i + 1] = (float)sin(phase);
        phase += 2.0 * 3.14159265358979 * 1000.0 / 44100.0;
    }
    return length;
}

static int Fail(const char *step)
{
    printf("consumer: %s failed\n", step);
    return 1;
}

int main(void)
{
    t_Tavorin_CreateParams create;
    t_Tavorin_Params params;
    t_Tavorin_Display view;
    HMODULE bass;
    DWORD stream, start;
    MSG msg;
    HWND host = CreateWindowW(L"STATIC", L"Ondavix consumer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300,
                              NULL, NULL, GetModuleHandleW(NULL), NULL);
    if (!host) return Fail("CreateWindowW");

    ZeroMemory(&create, sizeof(create));
    create.ParentWindow = host;
    create.Antialiasing = 4;
    view = Tavorin_Create(&create);
    if (!view) return Fail("Tavorin_Create");

    bass = GetModuleHandleW(L"bass.dll"); /* Ondavix bound it from its own folder */
    if (!bass) return Fail("bass.dll beside Ondavix.dll");
    {
        InitFn init = (InitFn)(void (*)(void))GetProcAddress(bass, "BASS_Init");
        StreamCreateFn streamCreate = (StreamCreateFn)(void (*)(void))GetProcAddress(bass, "BASS_StreamCreate");
        ChannelPlayFn play = (ChannelPlayFn)(void (*)(void))GetProcAddress(bass, "BASS_ChannelPlay");
        if (!init || !streamCreate || !play) return Fail("the engine's entry points");
        if (!init(0, 44100, 0, NULL, NULL)) return Fail("BASS_Init");
        stream = streamCreate(44100, 2, 0x100 /* float samples */, Sine, NULL);
        if (!stream) return Fail("BASS_StreamCreate");
        play(stream, FALSE);
    }

    if (Tavorin_SetChannel(view, stream, -1) != -1) return Fail("Tavorin_SetChannel");
    if (Tavorin_GetChannel(view) != stream) return Fail("Tavorin_GetChannel");
    if (Tavorin_GetParams(view, &params) != -1) return Fail("Tavorin_GetParams");
    if (params.GFXZoom != 1.0 || params.BASSFFTFlag != 0x80000004u) return Fail("the default parameters");
    params.GFXZoom = 2.0;
    if (Tavorin_SetParams(view, &params) != -1) return Fail("Tavorin_SetParams");

    start = GetTickCount();
    while (GetTickCount() - start < 500) {
        while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(10);
    }
    if (Tavorin_Free(view) != -1) return Fail("Tavorin_Free");
    if (Tavorin_Free(view) != 0) return Fail("a second Tavorin_Free");
    {
        FreeFn freeEngine = (FreeFn)(void (*)(void))GetProcAddress(bass, "BASS_Free");
        if (freeEngine) freeEngine();
    }
    DestroyWindow(host);
    printf("consumer: view created, bound to stream %lu, drawn and freed\n", (unsigned long)stream);
    return 0;
}
