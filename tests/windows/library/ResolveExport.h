#pragma once
// One entry point of a library loaded by path, into a typed slot (null when it lacks the name).
#include <windows.h>

namespace ondavix::test {

template <typename Slot>
void ResolveExport(HMODULE module, const char* name, Slot& slot) {
    slot = reinterpret_cast<Slot>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace ondavix::test
