#pragma once
// A host's own copy of BASS, loaded by path and bound by hand as such a host binds it.
#include <windows.h>

#include <string>

#include "bassengine/bass.h"

namespace ondavix::test {

struct HostsOwnBass {
    explicit HostsOwnBass(const std::wstring& path);
    ~HostsOwnBass();
    HostsOwnBass(const HostsOwnBass&) = delete;
    HostsOwnBass& operator=(const HostsOwnBass&) = delete;
    bool Complete() const { return module && Init && Free && StreamCreate && StreamFree && ChannelPlay; }

    HMODULE module = nullptr;
    decltype(&BASS_Init) Init = nullptr;
    decltype(&BASS_Free) Free = nullptr;
    decltype(&BASS_StreamCreate) StreamCreate = nullptr;
    decltype(&BASS_StreamFree) StreamFree = nullptr;
    decltype(&BASS_ChannelPlay) ChannelPlay = nullptr;
};

// The folder of this program, with a trailing backslash.
std::wstring ProgramDirectory();

} // namespace ondavix::test
