// Builds without structured exceptions (the native build): the callback is called directly.
#include "audio/HostCallbackGuard.h"

namespace ondavix {

std::int32_t CallHostFrameCallback(t_Tavorin_OnNeedFFTData callback, void* display, float* data,
                                   std::int32_t count) {
    return callback(display, data, count);
}

} // namespace ondavix
