#pragma once
// Read-only access to a binary resource that is linked into a module (the DLL or a test program).
#include <windows.h>

#include <cstddef>
#include <span>

namespace ondavix {

// The module this code is linked into: Ondavix.dll in a host, the program itself in a test that
// links the library statically.
HMODULE OwnModule();

// The bytes of the resource `name` of the named type `type` in `module`, language neutral first.
// The memory belongs to the loaded module and stays valid as long as it is loaded. Throws
// OndavixError naming the resource when it is missing or cannot be loaded.
std::span<const std::byte> LoadModuleResource(HMODULE module, const wchar_t* name, const wchar_t* type);

} // namespace ondavix
