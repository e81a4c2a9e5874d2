#pragma once
// The sample rate of a view's source as the libraries report it.
#include <cstdint>

#include "audio/BassApi.h"

namespace ondavix {

// The rate of the WASAPI device (channel 1..254 while basswasapi is bound) or of the BASS channel;
// 0 when nothing can be read.
int ReadSourceSampleRate(const BassApi& bass, std::uint32_t channel);

} // namespace ondavix
