#pragma once
// The few calls of the BASS engine (dist/<width>/bass.dll, as bound by the view) that the tests
// use to make channels and take them away again. Resolved from the loaded module.
#include <windows.h>

#include <cstdint>

namespace ondavix::reliability {

struct BassEngine {
    BOOL(WINAPI* Init)(int device, DWORD freq, DWORD flags, void* window, const void* guid) = nullptr;
    BOOL(WINAPI* Free)() = nullptr;
    DWORD(WINAPI* StreamCreate)(DWORD freq, DWORD chans, DWORD flags, void* proc, void* user) = nullptr;
    BOOL(WINAPI* StreamFree)(DWORD handle) = nullptr;
    DWORD(WINAPI* StreamPutData)(DWORD handle, const void* buffer, DWORD length) = nullptr;
    BOOL(WINAPI* ChannelPlay)(DWORD handle, BOOL restart) = nullptr;
    int(WINAPI* ErrorGetCode)() = nullptr;

    // From the bass.dll the process has loaded; false when it is not loaded or lacks a call.
    bool Bind();
    // A playing float stereo push stream with a second of a 1 kHz tone queued, or 0.
    DWORD PlayingTone() const;
};

constexpr DWORD kBassSampleFloat = 0x100;
constexpr int kBassErrorAlready = 14; // BASS_Init on a device that is up already
constexpr DWORD kBassStreamDecode = 0x200000;

} // namespace ondavix::reliability
