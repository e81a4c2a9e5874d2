#pragma once
// The calls of the BASS 2.4 libraries (bass.dll, bassmix.dll, basswasapi.dll) that a view uses,
// declared from their public documentation, and the process-wide table of bound entry points.
// Slots are set only while their library's flag is true; every caller tests the flag first.
#include <atomic>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define BASS_CALL __stdcall
#else
#define BASS_CALL
#endif

namespace ondavix {

using BassDword = std::uint32_t;
using BassBool = std::int32_t;

constexpr BassDword kBassDataAvailable = 0;
constexpr BassDword kBassDataFft256 = 0x80000000u;
constexpr BassDword kBassSample8Bits = 1;
constexpr BassDword kBassSampleFloat = 0x100;
constexpr BassDword kBassStreamDecode = 0x200000;
constexpr BassDword kBassActivePlaying = 1;
constexpr BassDword kBassAttribMixerLatency = 0x15000;
constexpr BassDword kBassFailure = 0xFFFFFFFFu; // -1 as the libraries return it

// Channel information; a view reads the first three fields. The rest keeps the record as large
// as the library writes it.
struct BassChannelInfo {
    BassDword freq;
    BassDword chans;
    BassDword flags;
    BassDword ctype;
    BassDword origres;
    BassDword plugin;
    BassDword sample;
    const char* filename;
};

struct BassWasapiInfo {
    BassDword initflags;
    BassDword freq;
    BassDword chans;
    BassDword format;
    BassDword buflen;
    float volmax, volmin, volstep;
};

struct BassWasapiDeviceInfo {
    const char* name;
    const char* id;
    BassDword type;
    BassDword flags;
    float minperiod;
    float defperiod;
    BassDword mixfreq;
    BassDword mixchans;
};

// Whether a library is bound. A host may load a library after its first view (the binding then
// happens on a host or render thread while other views' render threads read the table), so the
// flag is published after its slots and read before them. Copies take the value.
class BindingFlag {
public:
    BindingFlag() = default;
    BindingFlag(bool value) : value_(value) {}
    BindingFlag(const BindingFlag& other) : value_(other.value_.load()) {}
    BindingFlag& operator=(const BindingFlag& other) {
        value_.store(other.value_.load());
        return *this;
    }
    BindingFlag& operator=(bool value) {
        value_.store(value);
        return *this;
    }
    operator bool() const { return value_.load(); }

private:
    std::atomic<bool> value_{false};
};

struct BassApi {
    // bass.dll, in binding order
    BindingFlag BASSLoaded;
    BassBool(BASS_CALL* BASS_ChannelGetInfo)(BassDword handle, BassChannelInfo* info) = nullptr;
    BassDword(BASS_CALL* BASS_ChannelIsActive)(BassDword handle) = nullptr;
    BassDword(BASS_CALL* BASS_ChannelGetData)(BassDword handle, void* buffer, BassDword length) = nullptr;
    std::int32_t(BASS_CALL* BASS_ErrorGetCode)() = nullptr;
    BassBool(BASS_CALL* BASS_ChannelSetAttribute)(BassDword handle, BassDword attrib, float value) = nullptr;
    BassBool(BASS_CALL* BASS_ChannelGetAttribute)(BassDword handle, BassDword attrib, float* value) = nullptr;
    double(BASS_CALL* BASS_ChannelBytes2Seconds)(BassDword handle, std::uint64_t pos) = nullptr;

    // bassmix.dll
    BindingFlag BASSmixLoaded;
    BassDword(BASS_CALL* BASS_Mixer_ChannelGetData)(BassDword handle, void* buffer, BassDword length) = nullptr;
    BassDword(BASS_CALL* BASS_Mixer_ChannelGetMixer)(BassDword handle) = nullptr;
    BassDword(BASS_CALL* BASS_Split_StreamGetSource)(BassDword handle) = nullptr;
    BassDword(BASS_CALL* BASS_Split_StreamGetAvailable)(BassDword handle) = nullptr;

    // basswasapi.dll
    BindingFlag BASSWASAPILoaded;
    BassDword(BASS_CALL* BASS_WASAPI_GetDevice)() = nullptr;
    BassBool(BASS_CALL* BASS_WASAPI_SetDevice)(BassDword device) = nullptr;
    BassBool(BASS_CALL* BASS_WASAPI_GetDeviceInfo)(BassDword device, BassWasapiDeviceInfo* info) = nullptr;
    BassBool(BASS_CALL* BASS_WASAPI_GetInfo)(BassWasapiInfo* info) = nullptr;
    BassDword(BASS_CALL* BASS_WASAPI_GetData)(void* buffer, BassDword length) = nullptr;
    BassBool(BASS_CALL* BASS_WASAPI_Lock)(BassBool lock) = nullptr;
};

// The bindings made when the library was loaded into the process (all flags false off Windows).
const BassApi& ProcessBass();

} // namespace ondavix
