// Builds without a structured exception guard (native, 32-bit Windows): the callback is called
// directly. The 32-bit guard would need hand-written frame-based handler registration that cannot be
// run on the machines we build on, so it is left out rather than shipped untried.
#include "audio/HostCallbackGuard.h"

namespace ondavix {

std::int32_t CallHostFrameCallback(t_Tavorin_OnNeedFFTData callback, void* display, float* data,
                                   std::int32_t count) {
    return callback(display, data, count);
}

} // namespace ondavix
