#pragma once
// How the demo tells the user about a failure: a modal error box with one button. The
// window owns nothing of it; tests put a recorder in its place.
#include <windows.h>

#include <string>

namespace quellmoor {

enum class ErrorButton {
    Ok,
    Cancel,
};

class ErrorReporter {
public:
    virtual ~ErrorReporter() = default;
    // Returns when the user has closed the box.
    virtual void ShowError(HWND owner, const std::wstring& text, ErrorButton button) = 0;
};

// Modal system boxes titled "Error". A box with only a Cancel button needs the task dialog of
// the version 6 common controls; without it the box falls back to an OK button.
class MessageBoxErrorReporter final : public ErrorReporter {
public:
    void ShowError(HWND owner, const std::wstring& text, ErrorButton button) override;
};

} // namespace quellmoor
