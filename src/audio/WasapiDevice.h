#pragma once
// A view's channel names a WASAPI device instead of a BASS channel while basswasapi is bound and
// the value is 1..254: device value - 1. BASS channel handles are never that small.
#include <cstdint>

#include "audio/BassApi.h"

namespace ondavix {

inline bool IsWasapiDevice(const BassApi& bass, std::uint32_t channel) {
    return bass.BASSWASAPILoaded && channel > 0 && channel < 255;
}

// The current WASAPI device is per thread; sources that switch it put the old one back on every
// way out, exceptions included.
class CurrentWasapiDeviceRestorer {
public:
    explicit CurrentWasapiDeviceRestorer(const BassApi& bass)
        : bass_(bass), saved_(bass.BASS_WASAPI_GetDevice()) {}
    ~CurrentWasapiDeviceRestorer() { bass_.BASS_WASAPI_SetDevice(saved_); }
    CurrentWasapiDeviceRestorer(const CurrentWasapiDeviceRestorer&) = delete;
    CurrentWasapiDeviceRestorer& operator=(const CurrentWasapiDeviceRestorer&) = delete;

private:
    const BassApi& bass_;
    BassDword saved_;
};

} // namespace ondavix
