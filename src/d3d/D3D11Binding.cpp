#include "d3d/D3D11Binding.h"

#include <string>

#include "base/OndavixError.h"

namespace ondavix {

namespace {

// Full path of d3d11.dll in the system directory: a copy planted next to the host program is
// never picked up.
std::wstring SystemD3D11Path()
{
    wchar_t directory[MAX_PATH];
    const UINT length = GetSystemDirectoryW(directory, MAX_PATH);
    constexpr const char* kNoDirectory = "Error: The system directory could not be determined to load d3d11.dll.";
    if (length == 0) {
        throw OndavixError(kNoDirectory, HRESULT_FROM_WIN32(GetLastError()));
    }
    if (length >= MAX_PATH) {
        throw OndavixError(kNoDirectory);
    }
    return std::wstring(directory, length) + L"\\d3d11.dll";
}

PFN_D3D11_CREATE_DEVICE BindEntryPoint()
{
    // Never freed: the entry point stays valid for the life of the process, like a delayed import.
    HMODULE library = LoadLibraryW(SystemD3D11Path().c_str());
    if (library == nullptr) {
        const DWORD error = GetLastError();
        throw OndavixError("Error: d3d11.dll could not be loaded (error " + std::to_string(error) + ").",
                           HRESULT_FROM_WIN32(error));
    }
    FARPROC entry = GetProcAddress(library, "D3D11CreateDevice");
    if (entry == nullptr) {
        const DWORD error = GetLastError();
        FreeLibrary(library);
        throw OndavixError("Error: D3D11CreateDevice was not found in d3d11.dll.", HRESULT_FROM_WIN32(error));
    }
    return reinterpret_cast<PFN_D3D11_CREATE_DEVICE>(reinterpret_cast<void*>(entry));
}

} // namespace

PFN_D3D11_CREATE_DEVICE BoundD3D11CreateDevice()
{
    // Thread-safe one-time initialisation; an exception leaves it uninitialised for the next try.
    static const PFN_D3D11_CREATE_DEVICE entry = BindEntryPoint();
    return entry;
}

} // namespace ondavix
