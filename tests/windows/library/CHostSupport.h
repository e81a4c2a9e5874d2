/* What the plain C hosts of the tests share: a failed check writes its message into `report` and
 * jumps to the host's `done` label; a host window with the default procedure; a message pump. */
#ifndef ONDAVIX_TESTS_CHOSTSUPPORT_H
#define ONDAVIX_TESTS_CHOSTSUPPORT_H

#include <stdio.h>
#include <windows.h>

#define CHECK(cond, ...)                                  \
    do {                                                  \
        if (!(cond)) {                                    \
            snprintf(report, reportSize, __VA_ARGS__);    \
            goto done;                                    \
        }                                                 \
    } while (0)

static LRESULT CALLBACK CHostWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

static void CHostPump(void) {
    MSG msg;
    while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

#endif
