#pragma once
// Calls the host's FFT callback. A host callback that faults (an access violation, a raised
// structured exception) must not take the host process down with the view: where the platform
// lets us catch such a fault (Windows, 32- and 64-bit), it becomes an OndavixError like any other failed
// fetch. C++ exceptions thrown by the callback pass through unchanged to the caller's handlers.
#include <cstdint>

#include "ondavix/OndavixDefs.h"

namespace ondavix {

// The callback's result. Throws OndavixError "Error: host callback faulted" after a caught fault.
std::int32_t CallHostFrameCallback(t_Tavorin_OnNeedFFTData callback, void* display, float* data,
                                   std::int32_t count);

} // namespace ondavix
