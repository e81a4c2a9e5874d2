#include "audio/ViewSource.h"

#include <utility>

#include "audio/FftSize.h"
#include "audio/SourceSampleRate.h"
#include "audio/WasapiDevice.h"

namespace ondavix {

ViewSource::ViewSource(const BassApi& bass, std::function<void()> bindLibrariesLoadedSince)
    : bass_(bass), bindLibrariesLoadedSince_(std::move(bindLibrariesLoadedSince)) {}

void ViewSource::SetChannel(std::uint32_t channel) {
    channel_ = channel;
    channelRate_ = 0;
    if (bindLibrariesLoadedSince_) bindLibrariesLoadedSince_();
    const std::uint32_t size = fftSize_.load();
    if (IsWasapiDevice(bass_, channel)) {
        const CurrentWasapiDeviceRestorer restore(bass_);
        if (bass_.BASS_WASAPI_SetDevice(channel - 1)) {
            BassWasapiInfo info{};
            bass_.BASS_WASAPI_GetInfo(&info);
            chunkSize_ = WasapiChunkSize(size, info.chans);
        }
    } else if (bass_.BASSLoaded) {
        BassChannelInfo info{};
        // An invalid handle fills nothing: the chunk size then counts zero channels.
        bass_.BASS_ChannelGetInfo(channel, &info);
        chunkSize_ = BufferChunkSize(size, info.chans, SampleBytes(info.flags));
        channelRate_ = static_cast<int>(info.freq);
    }
}

bool ViewSource::SetFftFlag(std::uint32_t flag) {
    const auto size = FftSizeForFlag(flag);
    if (!size) return false;
    fftSize_ = *size;
    fftFlag_ = flag;
    SetChannel(channel_.load());
    return true;
}

int ViewSource::SampleRate(std::int32_t customRate) const {
    if (customRate != 0) return customRate;
    const std::uint32_t channel = channel_.load();
    if (IsWasapiDevice(bass_, channel)) return ReadSourceSampleRate(bass_, channel);
    if (const int known = channelRate_.load(); known != 0) return known;
    const int rate = ReadSourceSampleRate(bass_, channel);
    channelRate_ = rate;
    return rate;
}

FetchResult ViewSource::Fetch(std::uint32_t channel, std::span<float> values, const HostFrameEvent* event,
                              bool suppressErrors, void* display) const {
    FetchRequest request;
    request.channel = channel;
    request.fftFlag = fftFlag_.load();
    request.bufferChunkSize = chunkSize_.load();
    request.wasapiOutputDevice = wasapiOutputDevice_.load();
    request.suppressErrors = suppressErrors;
    request.event = event && *event ? event : nullptr;
    request.callback = callback_.load();
    request.display = display;
    // A channel without bass.dll draws nothing: look again for a library the host loaded since.
    if (!request.event && !request.callback && channel != 0 && !bass_.BASSLoaded && bindLibrariesLoadedSince_) {
        bindLibrariesLoadedSince_();
    }
    return FetchFFTData(bass_, request, values);
}

} // namespace ondavix
