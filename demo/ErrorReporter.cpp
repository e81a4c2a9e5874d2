#include "ErrorReporter.h"

#include <commctrl.h>

namespace quellmoor {

namespace {

constexpr wchar_t kCaption[] = L"Error";

using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// The task dialog exists only in the version 6 common controls, which the manifest selects;
// looked up at run time so that the program still starts with an older comctl32.
TaskDialogIndirectFunction FindTaskDialog()
{
    HMODULE commonControls = GetModuleHandleW(L"comctl32.dll");
    if (commonControls == nullptr)
        return nullptr;
    return reinterpret_cast<TaskDialogIndirectFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(commonControls, "TaskDialogIndirect")));
}

bool ShowCancelOnlyBox(HWND owner, const std::wstring& text)
{
    const TaskDialogIndirectFunction taskDialog = FindTaskDialog();
    if (taskDialog == nullptr)
        return false;
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.dwCommonButtons = TDCBF_CANCEL_BUTTON;
    config.pszWindowTitle = kCaption;
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszContent = text.c_str();
    int pressed = 0;
    return SUCCEEDED(taskDialog(&config, &pressed, nullptr, nullptr));
}

} // namespace

void MessageBoxErrorReporter::ShowError(HWND owner, const std::wstring& text, ErrorButton button)
{
    if (button == ErrorButton::Cancel && ShowCancelOnlyBox(owner, text))
        return;
    MessageBoxW(owner, text.c_str(), kCaption, MB_OK | MB_ICONERROR);
}

} // namespace quellmoor
