#include "view/ThreadName.h"

#include <windows.h>

namespace ondavix {

void NameCurrentThread(const wchar_t* name) {
    // SetThreadDescription came with Windows 10 1607; looked up so that the library still loads on
    // older systems, which simply show no name. (Wine passes the name on to the Linux thread.)
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    static const auto setDescription = [] {
        const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        return kernel ? reinterpret_cast<SetDescription>(reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")))
                      : nullptr;
    }();
    if (setDescription) setDescription(GetCurrentThread(), name);
}

} // namespace ondavix
