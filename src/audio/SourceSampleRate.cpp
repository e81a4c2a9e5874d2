#include "audio/SourceSampleRate.h"

#include "audio/WasapiDevice.h"

namespace ondavix {

int ReadSourceSampleRate(const BassApi& bass, std::uint32_t channel) {
    if (IsWasapiDevice(bass, channel)) {
        const BassDword saved = bass.BASS_WASAPI_GetDevice();
        BassWasapiInfo info{};
        if (bass.BASS_WASAPI_SetDevice(channel - 1)) bass.BASS_WASAPI_GetInfo(&info);
        bass.BASS_WASAPI_SetDevice(saved);
        return static_cast<int>(info.freq);
    }
    if (bass.BASSLoaded) {
        BassChannelInfo info{};
        bass.BASS_ChannelGetInfo(channel, &info);
        return static_cast<int>(info.freq);
    }
    return 0;
}

} // namespace ondavix
