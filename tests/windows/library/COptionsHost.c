/* A plain C host of the options record: the defaults, a round trip, hosts built with the shorter
 * layouts of earlier versions, records of a size the library does not know, out-of-range fields
 * and bad pointers (each refused with 0 and nothing changed), and the value under a point outside
 * the line. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "CHostSupport.h"
#include "ondavix/OndavixDefs.h"

static int SameOptions(const t_Tavorin_Options *a, const t_Tavorin_Options *b) {
    return memcmp(a, b, sizeof *a) == 0;
}

int OndavixCOptionsHostRun(const wchar_t *dllPath, char *report, size_t reportSize) {
    int ok = 0;
    int k;
    HMODULE dll = NULL;
    HWND host = NULL;
    t_Tavorin_Display view = NULL;
    t_Tavorin_Create create;
    t_Tavorin_Free freeView;
    t_Tavorin_GetOptions getOptions;
    t_Tavorin_SetOptions setOptions;
    t_Tavorin_GetValueAt getValueAt;
    t_Tavorin_CreateParams cp;
    t_Tavorin_Options o, changed, after, spoiled;
    WNDCLASSW wc;
    double hz = 123.0, db = 456.0;

    report[0] = '\0';
    dll = LoadLibraryW(dllPath);
    CHECK(dll != NULL, "LoadLibraryW failed: %lu", GetLastError());
    create = (t_Tavorin_Create)(void *)GetProcAddress(dll, "Tavorin_Create");
    freeView = (t_Tavorin_Free)(void *)GetProcAddress(dll, "Tavorin_Free");
    getOptions = (t_Tavorin_GetOptions)(void *)GetProcAddress(dll, "Tavorin_GetOptions");
    setOptions = (t_Tavorin_SetOptions)(void *)GetProcAddress(dll, "Tavorin_SetOptions");
    getValueAt = (t_Tavorin_GetValueAt)(void *)GetProcAddress(dll, "Tavorin_GetValueAt");
    CHECK(create && freeView && getOptions && setOptions && getValueAt, "an export is missing");

    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = CHostWindowProc;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.lpszClassName = L"OndavixCOptionsHost";
    RegisterClassW(&wc);
    host = CreateWindowW(L"OndavixCOptionsHost", L"C options host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400,
                         300, NULL, NULL, wc.hInstance, NULL);
    CHECK(host != NULL, "host window not created");
    memset(&cp, 0, sizeof cp);
    cp.ParentWindow = host;
    cp.Antialiasing = 4;
    view = create(&cp);
    CHECK(view != NULL, "Tavorin_Create gave NULL");
    CHostPump();

    /* The defaults: the plain view. */
    memset(&o, 0xAB, sizeof o);
    o.Size = sizeof o;
    CHECK(getOptions(view, &o) == -1, "Tavorin_GetOptions failed");
    CHECK(o.Size == 128 && o.FrequencyScale == TAVORIN_SCALE_LINEAR && o.LowFrequency == 20.0 &&
              o.HighFrequency == 0.0 && o.AttackMs == 0.0 && o.ReleaseMs == 0.0 && o.PeakHold == 0 &&
              o.PeakColor == 0xFFFFFFFFu && o.PeakHoldMs == 1000.0 && o.PeakFallDbPerSecond == 20.0 &&
              o.HistoryLines == 0 && o.Reserved == 0,
          "defaults: scale %d low %g high %g attack %g release %g peak %d colour %08x hold %g fall %g history %d",
          o.FrequencyScale, o.LowFrequency, o.HighFrequency, o.AttackMs, o.ReleaseMs, o.PeakHold, o.PeakColor,
          o.PeakHoldMs, o.PeakFallDbPerSecond, o.HistoryLines);
    CHECK(o.AmplitudeScale == TAVORIN_AMPLITUDE_LINEAR && o.Weighting == TAVORIN_WEIGHTING_NONE && o.MinDb == -90.0 &&
              o.MaxDb == 0.0 && o.LevelOffsetDb == 0.0 && o.BandsPerOctave == 0 && o.Reserved2 == 0 &&
              o.FrameRateLimit == 0 && o.VSync == 0 && o.IdleWhenSilent == 0 && o.Reserved3 == 0,
          "defaults: amplitude %d weighting %d min %g max %g offset %g bands %d rate %d vsync %d idle %d",
          o.AmplitudeScale, o.Weighting, o.MinDb, o.MaxDb, o.LevelOffsetDb, o.BandsPerOctave, o.FrameRateLimit,
          o.VSync, o.IdleWhenSilent);

    /* Every field changed comes back as set (booleans as -1). */
    changed = o;
    changed.FrequencyScale = TAVORIN_SCALE_LOGARITHMIC;
    changed.LowFrequency = 40.0;
    changed.HighFrequency = 16000.0;
    changed.AttackMs = 10.0;
    changed.ReleaseMs = 300.0;
    changed.PeakHold = 1;
    changed.PeakColor = 0xFF00FF00u;
    changed.PeakHoldMs = 500.0;
    changed.PeakFallDbPerSecond = 6.0;
    changed.HistoryLines = TAVORIN_MAX_HISTORY_LINES;
    CHECK(setOptions(view, &changed) == -1, "Tavorin_SetOptions refused usable options");
    memset(&after, 0, sizeof after);
    after.Size = sizeof after;
    CHECK(getOptions(view, &after) == -1, "Tavorin_GetOptions failed after a change");
    changed.PeakHold = -1;
    CHECK(SameOptions(&after, &changed), "the options did not come back as set");

    /* Hosts built with the 72- and 112-byte layouts: Get writes no byte past their Size, Set leaves
     * the fields they cannot name as they were. */
    for (k = 0; k < 2; ++k) {
        const uint32_t size = k == 0 ? TAVORIN_OPTIONS_SIZE_1_0 : TAVORIN_OPTIONS_SIZE_LEVELS;
        memset(&after, 0x5A, sizeof after);
        after.Size = size;
        spoiled = after;
        CHECK(getOptions(view, &after) == -1, "Tavorin_GetOptions refused a %u-byte record", (unsigned)size);
        CHECK(memcmp((char *)&after + 4, (char *)&changed + 4, size - 4) == 0, "a %u-byte record read other values",
              (unsigned)size);
        CHECK(memcmp((char *)&after + size, (char *)&spoiled + size, sizeof after - size) == 0,
              "Tavorin_GetOptions wrote past a %u-byte record", (unsigned)size);
        after.Size = size;
        after.HistoryLines = 3 + k;
        CHECK(setOptions(view, &after) == -1, "Tavorin_SetOptions refused a %u-byte record", (unsigned)size);
        changed.HistoryLines = 3 + k;
        memset(&after, 0, sizeof after);
        after.Size = sizeof after;
        CHECK(getOptions(view, &after) == -1 && SameOptions(&after, &changed),
              "a %u-byte record changed the fields past its end", (unsigned)size);
    }

    /* Refused whole: unknown sizes, fields out of range, reserved fields set. Nothing changes. */
    for (k = 0; k < 16; ++k) {
        spoiled = changed;
        switch (k) {
        case 0: spoiled.Size = 0; break;
        case 1: spoiled.Size = sizeof spoiled - 8; break;
        case 2: spoiled.Size = sizeof spoiled + 8; break;
        case 3: spoiled.FrequencyScale = 2; break;
        case 4: spoiled.LowFrequency = -1.0; break;
        case 5: spoiled.HighFrequency = 10.0; break; /* below the low end */
        case 6: spoiled.ReleaseMs = -5.0; break;
        case 7: spoiled.HistoryLines = TAVORIN_MAX_HISTORY_LINES + 1; break;
        case 8: spoiled.Size = TAVORIN_OPTIONS_SIZE_1_0 + 4; break;
        case 9: spoiled.Size = TAVORIN_OPTIONS_SIZE_1_0 - 8; break;
        case 10: spoiled.AmplitudeScale = 2; break;
        case 11: spoiled.Weighting = 3; break;
        case 12: spoiled.Weighting = -1; break;
        case 13: spoiled.Reserved2 = 1; break;
        case 14: spoiled.Reserved3 = 1; break;
        default: spoiled.Reserved = 1; break;
        }
        CHECK(setOptions(view, &spoiled) == 0, "spoiled record %d accepted", k);
        memset(&after, 0, sizeof after);
        after.Size = sizeof after;
        CHECK(getOptions(view, &after) == -1 && SameOptions(&after, &changed), "spoiled record %d changed the view", k);
    }
    memset(&after, 0x5A, sizeof after);
    after.Size = sizeof after - 4;
    spoiled = after;
    CHECK(getOptions(view, &after) == 0 && memcmp(&after, &spoiled, sizeof after) == 0,
          "Tavorin_GetOptions wrote a record of an unknown size");

    /* Bad pointers and handles. */
    CHECK(getOptions(view, NULL) == 0 && setOptions(view, NULL) == 0, "a null record was accepted");
    CHECK(getOptions(NULL, &o) == 0 && setOptions(NULL, &o) == 0 && getValueAt(NULL, 1, 1, &hz, &db) == 0,
          "a null handle was accepted");
    CHECK(getValueAt(view, 200, 150, NULL, &db) == 0 && getValueAt(view, 200, 150, &hz, NULL) == 0,
          "a null output was accepted");
    /* Outside the 3D area: 0, outputs untouched. */
    CHECK(getValueAt(view, -1, -1, &hz, &db) == 0 && getValueAt(view, 100000, 150, &hz, &db) == 0 &&
              hz == 123.0 && db == 456.0,
          "a point outside the view gave a value");

    /* Back to the defaults. */
    CHECK(setOptions(view, &o) == -1, "the defaults were refused");
    ok = 1;

done:
    if (view) freeView(view);
    if (host) DestroyWindow(host);
    CHostPump();
    if (dll) FreeLibrary(dll);
    return ok;
}
