#pragma once
// The sample rate the frequency captions are computed for, before the fallback for unknown rates.
#include <cstdint>

#include "audio/BassApi.h"

namespace ondavix {

// customRate when non-zero; else the rate of the WASAPI device (channel 1..254 while basswasapi is
// bound) or of the BASS channel; 0 when nothing can be read.
int ReadCaptionSampleRate(const BassApi& bass, std::int32_t customRate, std::uint32_t channel);

} // namespace ondavix
