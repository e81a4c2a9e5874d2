#include "HostsOwnBass.h"

#include "ResolveExport.h"

namespace ondavix::test {
HostsOwnBass::HostsOwnBass(const std::wstring& path) : module(LoadLibraryW(path.c_str())) {
    if (!module) return;
    ResolveExport(module, "BASS_Init", Init);
    ResolveExport(module, "BASS_Free", Free);
    ResolveExport(module, "BASS_StreamCreate", StreamCreate);
    ResolveExport(module, "BASS_StreamFree", StreamFree);
    ResolveExport(module, "BASS_ChannelPlay", ChannelPlay);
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
