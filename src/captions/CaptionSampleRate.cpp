#include "captions/CaptionSampleRate.h"

namespace ondavix {

int ReadCaptionSampleRate(const BassApi& bass, std::int32_t customRate, std::uint32_t channel) {
    if (customRate != 0) return customRate;
    if (bass.BASSWASAPILoaded && channel > 0 && channel < 255) {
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
