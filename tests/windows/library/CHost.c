/* A host written in plain C, as a C program would use Ondavix: load the DLL by path, resolve the
 * eight exports, create a view in a 300x200 window, bind and read back channel values, read the
 * parameter record, free the view, and check that null handles are refused. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "CHostSupport.h"
#include "ondavix/OndavixDefs.h"

int OndavixCHostRun(const wchar_t *dllPath, char *report, size_t reportSize) {
    int ok = 0;
    HMODULE dll = NULL;
    HWND host = NULL;
    t_Tavorin_Display view = NULL;
    t_Tavorin_Create create;
    t_Tavorin_Free freeView;
    t_Tavorin_SetChannel setChannel;
    t_Tavorin_GetChannel getChannel;
    t_Tavorin_ReAlign reAlign;
    t_Tavorin_GetParams getParams;
    t_Tavorin_SetParams setParams;
    t_Tavorin_ReInitialize reInitialize;
    t_Tavorin_CreateParams cp;
    t_Tavorin_Params p;
    WNDCLASSW wc;
    RECT frame = {0, 0, 300, 200};
    HWND child;
    RECT r;
    POINT origin = {0, 0};

    report[0] = '\0';
    dll = LoadLibraryW(dllPath);
    CHECK(dll != NULL, "LoadLibraryW failed: %lu", GetLastError());
    create = (t_Tavorin_Create)(void *)GetProcAddress(dll, "Tavorin_Create");
    freeView = (t_Tavorin_Free)(void *)GetProcAddress(dll, "Tavorin_Free");
    setChannel = (t_Tavorin_SetChannel)(void *)GetProcAddress(dll, "Tavorin_SetChannel");
    getChannel = (t_Tavorin_GetChannel)(void *)GetProcAddress(dll, "Tavorin_GetChannel");
    reAlign = (t_Tavorin_ReAlign)(void *)GetProcAddress(dll, "Tavorin_ReAlign");
    getParams = (t_Tavorin_GetParams)(void *)GetProcAddress(dll, "Tavorin_GetParams");
    setParams = (t_Tavorin_SetParams)(void *)GetProcAddress(dll, "Tavorin_SetParams");
    reInitialize = (t_Tavorin_ReInitialize)(void *)GetProcAddress(dll, "Tavorin_ReInitialize");
    CHECK(create && freeView && setChannel && getChannel && reAlign && getParams && setParams && reInitialize,
          "an export is missing");

    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = CHostWindowProc;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.lpszClassName = L"OndavixCHost";
    RegisterClassW(&wc);
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    host = CreateWindowW(L"OndavixCHost", L"C host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                         frame.right - frame.left, frame.bottom - frame.top, NULL, NULL, wc.hInstance, NULL);
    CHECK(host != NULL, "host window not created");
    CHostPump();

    memset(&cp, 0, sizeof cp);
    cp.ParentWindow = host;
    cp.Antialiasing = 4;
    view = create(&cp);
    CHECK(view != NULL, "Tavorin_Create gave NULL");
    CHostPump();

    child = FindWindowExW(host, NULL, L"TTavorin", NULL);
    CHECK(child != NULL, "no TTavorin child window");
    GetWindowRect(child, &r);
    ClientToScreen(host, &origin);
    CHECK(r.left == origin.x && r.top == origin.y, "view at %ld,%ld, expected the client origin", r.left - origin.x,
          r.top - origin.y);
    CHECK(r.right - r.left == 300 && r.bottom - r.top == 200, "view is %ldx%ld, expected 300x200", r.right - r.left,
          r.bottom - r.top);

    CHECK(getChannel(view) == 0, "fresh view has channel %u", getChannel(view));
    CHECK(setChannel(view, 1234, -1) == -1, "Tavorin_SetChannel failed");
    CHECK(getChannel(view) == 1234, "channel reads %u, expected 1234", getChannel(view));
    CHECK(setChannel(view, 0, -1) == -1 && getChannel(view) == 0, "unbinding failed");

    CHECK(getParams(view, &p) == -1, "Tavorin_GetParams failed (no renderer?)");
    CHECK(p.Device != NULL && p.DeviceContext != NULL, "no device reported");
    CHECK(p.GFXZoom == 1.0 && p.GFXScroll == 0.0 && p.GFXAmplitude == 1.0, "zoom/scroll/amplitude defaults");
    CHECK(p.ShowText == -1 && p.FontSize == 8 && p.FontColor == 0x00FFFFFF, "caption defaults");
    CHECK(p.BASSFFTFlag == 0x80000004u && p.GridColor == 0x33333333u, "FFT flag / grid colour defaults");

    CHECK(freeView(view) == -1, "Tavorin_Free failed");
    view = NULL;
    CHECK(FindWindowExW(host, NULL, L"TTavorin", NULL) == NULL, "view window still there after Tavorin_Free");

    CHECK(create(NULL) == NULL, "Tavorin_Create(NULL) gave a view");
    CHECK(freeView(NULL) == 0 && setChannel(NULL, 1, -1) == 0 && getChannel(NULL) == 0 && reAlign(NULL, host) == 0 &&
              getParams(NULL, &p) == 0 && setParams(NULL, &p) == 0 && reInitialize(NULL) == 0,
          "a null handle was accepted");
    ok = 1;

done:
    if (view) freeView(view);
    if (host) DestroyWindow(host);
    CHostPump();
    if (dll) FreeLibrary(dll);
    return ok;
}
