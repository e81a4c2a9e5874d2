#pragma once
// What a frame reads from its view. The frame asks for each at the moment it needs it: a host's
// event or callback, called by the fetch, may change the view's settings, and the frame takes them
// as they are afterwards.
#include <cstdint>
#include <span>

#include "audio/FrameFetch.h"
#include "view/ViewOptions.h"

namespace ondavix {

class FrameInputs {
public:
    virtual ~FrameInputs() = default;
    // The view's FFT size now: the values a frame holds.
    virtual std::uint32_t FftSize() const = 0;
    // Fills values (zeroed) from the view's source.
    virtual FetchResult FetchValues(std::span<float> values) = 0;
    virtual ViewOptions Options() const = 0;
    // The sample rate the view's captions use, in Hz.
    virtual int SampleRate() const = 0;
    // The stored amplitude (squared in the exponential mode) and the colour scheme byte.
    virtual double Amplitude() const = 0;
    virtual std::uint8_t SpectrumColor() const = 0;
    virtual bool SuppressErrors() const = 0;
    // The view's zoom and scroll, which choose the stretch of the line that is shown.
    virtual double Zoom() const = 0;
    virtual double Scroll() const = 0;
};

} // namespace ondavix
