// Off Windows there are no BASS libraries to bind: every flag stays false, so views draw only what
// their event or callback supplies.
#include "audio/BassApi.h"

namespace ondavix {

const BassApi& ProcessBass() {
    static const BassApi none;
    return none;
}

} // namespace ondavix
