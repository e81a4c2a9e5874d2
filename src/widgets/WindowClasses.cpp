#include "widgets/WindowClasses.h"

#include <string>

#include "base/OndavixError.h"
#include "widgets/Control.h"
#include "widgets/Utf16.h"

namespace ondavix {

namespace {

struct WindowClassInfo {
    WindowClassKind kind;
    UINT style;
};

// The inner panel and the placeholder receive double clicks as such; the view and the labels
// need no class styles of their own.
constexpr WindowClassInfo kClasses[] = {
    {WindowClassKind::View, 0},
    {WindowClassKind::InnerPanel, CS_DBLCLKS},
    {WindowClassKind::Placeholder, CS_DBLCLKS},
    {WindowClassKind::Label, 0},
};

void RegisterOne(const WindowClassInfo& info)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = info.style;
    windowClass.lpfnWndProc = ControlWindowProc;
    windowClass.hInstance = ModuleInstance();
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = nullptr; // every component paints its whole area itself
    windowClass.lpszClassName = WindowClassName(info.kind);
    if (RegisterClassExW(&windowClass))
        return;
    if (GetLastError() == ERROR_CLASS_ALREADY_EXISTS) {
        // Ours from an earlier, partly failed attempt: keep it. Anything else under our name and
        // module (a stale registration of an unloaded copy of this code) is replaced.
        WNDCLASSEXW existing{};
        existing.cbSize = sizeof(existing);
        if (GetClassInfoExW(windowClass.hInstance, windowClass.lpszClassName, &existing) &&
            existing.lpfnWndProc == ControlWindowProc)
            return;
        if (UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance) && RegisterClassExW(&windowClass))
            return;
    }
    throw OndavixError("Error: Registering window class " + NarrowToUtf8(windowClass.lpszClassName) + " failed.");
}

} // namespace

const wchar_t* WindowClassName(WindowClassKind kind)
{
    switch (kind) {
    case WindowClassKind::View: return L"TTavorin";
    case WindowClassKind::InnerPanel: return L"TPanelSpectrum";
    case WindowClassKind::Placeholder: return L"TSamplePicture";
    case WindowClassKind::Label: return L"TLabel";
    }
    return L"TTavorin";
}

void EnsureWindowClassesRegistered()
{
    // A function-local static is initialised once even when several threads get here at the same
    // time; when registration throws, the next call runs it again.
    static const bool registered = [] {
        for (const auto& info : kClasses)
            RegisterOne(info);
        return true;
    }();
    (void)registered;
}

HINSTANCE ModuleInstance()
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&ModuleInstance), &module))
        return GetModuleHandleW(nullptr);
    return module;
}

} // namespace ondavix
