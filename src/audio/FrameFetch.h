#pragma once
// Fetches one FFT magnitude frame for a view from the first source that applies: the view's event,
// the host's C callback, a WASAPI device, a mixer source heard through a WASAPI output device, or a
// BASS channel. The fetch may ask the caller to keep the previous line (skip).
#include <cstdint>
#include <functional>
#include <span>

#include "audio/BassApi.h"
#include "ondavix/OndavixDefs.h"

namespace ondavix {

enum class FetchResult { GoOn, Skip };

// The view's own event, bound to the view: (Data, ValuesCount) -> non-zero when a frame was written.
using HostFrameEvent = std::function<std::int32_t(float* data, std::int32_t valuesCount)>;

struct FetchRequest {
    std::uint32_t channel = 0;
    std::uint32_t fftFlag = 0x80000004u;
    std::uint32_t bufferChunkSize = 0;
    std::int32_t wasapiOutputDevice = -1;
    bool suppressErrors = false;
    const HostFrameEvent* event = nullptr;       // null when the view's event is not assigned
    t_Tavorin_OnNeedFFTData callback = nullptr;  // the host's C callback, or null
    void* display = nullptr;                     // the view handle passed to the callback
};

// Fills buffer (FFT size floats, zero-filled by the caller). Any failure of a source raises
// "Error: Exception: BASS_ChannelGetData()" unless request.suppressErrors, which turns it into
// GoOn with whatever the buffer holds.
FetchResult FetchFFTData(const BassApi& bass, const FetchRequest& request, std::span<float> buffer);

} // namespace ondavix
