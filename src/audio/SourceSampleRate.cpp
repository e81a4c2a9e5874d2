#include "audio/SourceSampleRate.h"

#include "audio/WasapiDevice.h"

namespace ondavix {

int ReadSourceSampleRate(const BassApi& bass, std::uint32_t channel) {
    if (IsWasapiDevice(bass, channel)) {
        const CurrentWasapiDeviceRestorer restore(bass);
        BassWasapiInfo info{};
        if (bass.BASS_WASAPI_SetDevice(channel - 1)) bass.BASS_WASAPI_GetInfo(&info);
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
