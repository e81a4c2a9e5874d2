#pragma once
// What a frame reads from its view: its FFT size, its source's values, and then, once the values
// are in, the settings it is drawn with and the sample rate, each taken once. A host's event or
// callback, called by the fetch, may change the view's settings; the frame takes them as they are
// afterwards.
#include <cstdint>
#include <span>

#include "audio/FrameFetch.h"
#include "view/frame/FrameSettings.h"

namespace ondavix {

class FrameInputs {
public:
    virtual ~FrameInputs() = default;
    // The view's FFT size now: the values a frame holds.
    virtual std::uint32_t FftSize() const = 0;
    // Fills values (zeroed) from the view's source.
    virtual FetchResult FetchValues(std::span<float> values) = 0;
    // The view's settings as they are now, all of one moment.
    virtual FrameSettings Settings() const = 0;
    // The sample rate the view's captions use, in Hz.
    virtual int SampleRate() const = 0;
};

} // namespace ondavix
