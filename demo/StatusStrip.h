#pragma once
// The status strip at the bottom of the window: the frequency and level of the spectrum line
// under the mouse, or nothing. The view's windows are the library's own, so the form never hears
// of the mouse over them: the strip asks on a timer of the form's window.
#include "ondavix/OndavixBinding.h"

#include <windows.h>

namespace quellmoor {

class StatusStrip {
public:
    void Attach(HWND text) { text_ = text; }

    // The timer's messages come to window as WM_TIMER with TimerId().
    void StartTimer(HWND window);
    void StopTimer(HWND window);
    static UINT_PTR TimerId();

    // Shows the line value under the mouse when it is over the view made in host, else nothing.
    void ShowValueUnderCursor(t_Tavorin_Display view, HWND host);

private:
    HWND text_ = nullptr;
    UINT_PTR timer_ = 0;
};

} // namespace quellmoor
