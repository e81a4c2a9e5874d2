#pragma once
// A view's channel names a WASAPI device instead of a BASS channel while basswasapi is bound and
// the value is 1..254: device value - 1. BASS channel handles are never that small.
#include <cstdint>

#include "audio/BassApi.h"

namespace ondavix {

inline bool IsWasapiDevice(const BassApi& bass, std::uint32_t channel) {
    return bass.BASSWASAPILoaded && channel > 0 && channel < 255;
}

} // namespace ondavix
