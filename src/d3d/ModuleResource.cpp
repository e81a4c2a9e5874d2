#include "d3d/ModuleResource.h"

#include <string>

#include "base/OndavixError.h"

namespace ondavix {

namespace {

std::string Narrow(const wchar_t* text)
{
    // Resource names of this library are plain ASCII.
    std::string result;
    for (; *text != L'\0'; ++text) {
        result.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
    }
    return result;
}

[[noreturn]] void ThrowResourceError(const char* what, const wchar_t* name, const wchar_t* type)
{
    throw OndavixError("Error: Resource " + Narrow(name) + " of type " + Narrow(type) + " " + what + ".");
}

} // namespace

HMODULE OwnModule()
{
    HMODULE module = nullptr;
    // Any address inside this module identifies it; the reference count is left alone because
    // the module cannot go away while its own code runs.
    const BOOL found = GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                          reinterpret_cast<LPCWSTR>(&OwnModule), &module);
    return found ? module : nullptr;
}

std::span<const std::byte> LoadModuleResource(HMODULE module, const wchar_t* name, const wchar_t* type)
{
    if (module == nullptr) {
        ThrowResourceError("not found (no module)", name, type);
    }
    HRSRC info = FindResourceExW(module, type, name, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    if (info == nullptr) {
        info = FindResourceW(module, name, type);
    }
    if (info == nullptr) {
        ThrowResourceError("not found", name, type);
    }
    const DWORD size = SizeofResource(module, info);
    HGLOBAL handle = LoadResource(module, info);
    const void* data = handle != nullptr ? LockResource(handle) : nullptr;
    if (data == nullptr || size == 0) {
        ThrowResourceError("cannot be loaded", name, type);
    }
    return {static_cast<const std::byte*>(data), size};
}

} // namespace ondavix
