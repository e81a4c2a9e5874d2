#include "StatusStrip.h"

#include "LineValueText.h"
#include "ValueUnderCursor.h"

#include <optional>
#include <string>

namespace quellmoor {

namespace {

// Often enough that the text follows the mouse without a visible lag, seldom enough to cost
// nothing next to the view's own drawing.
constexpr UINT kValueUnderCursorMs = 50;
constexpr UINT_PTR kValueTimerId = 1;

} // namespace

UINT_PTR StatusStrip::TimerId()
{
    return kValueTimerId;
}

void StatusStrip::StartTimer(HWND window)
{
    timer_ = SetTimer(window, kValueTimerId, kValueUnderCursorMs, nullptr);
}

void StatusStrip::StopTimer(HWND window)
{
    if (timer_ != 0)
        KillTimer(window, timer_);
    timer_ = 0;
}

void StatusStrip::ShowValueUnderCursor(t_Tavorin_Display view, HWND host)
{
    std::wstring text;
    POINT cursor{};
    if (GetCursorPos(&cursor)) {
        if (const std::optional<LineValue> value = LineValueAtScreenPoint(view, host, cursor))
            text = LineValueText(value->frequencyHz, value->levelDb);
    }
    // Setting the same text again would repaint the strip twenty times a second.
    wchar_t shown[64] = {};
    GetWindowTextW(text_, shown, 64);
    if (text != shown)
        SetWindowTextW(text_, text.c_str());
}

} // namespace quellmoor
