#include "HostsOwnBass.h"

namespace ondavix::test {
namespace {

template <typename Slot>
void Bind(HMODULE module, const char* name, Slot& slot) {
    slot = reinterpret_cast<Slot>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace

HostsOwnBass::HostsOwnBass(const std::wstring& path) : module(LoadLibraryW(path.c_str())) {
    if (!module) return;
    Bind(module, "BASS_Init", Init);
    Bind(module, "BASS_Free", Free);
    Bind(module, "BASS_StreamCreate", StreamCreate);
    Bind(module, "BASS_StreamFree", StreamFree);
    Bind(module, "BASS_ChannelPlay", ChannelPlay);
}

HostsOwnBass::~HostsOwnBass() {
    if (module) FreeLibrary(module);
}

std::wstring ProgramDirectory() {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring full(path, n);
    return full.substr(0, full.find_last_of(L"\\/") + 1);
}

} // namespace ondavix::test
