#include "audio/FrameFetch.h"

#include <algorithm>

#include "audio/HostCallbackGuard.h"
#include "library/OndavixError.h"

namespace ondavix {
namespace {

bool IsWasapiDevice(const BassApi& bass, std::uint32_t channel) {
    return bass.BASSWASAPILoaded && channel > 0 && channel < 255;
}

// The current WASAPI device is per thread; sources that switch it put the old one back on every
// way out, exceptions included.
class CurrentWasapiDeviceRestorer {
public:
    explicit CurrentWasapiDeviceRestorer(const BassApi& bass)
        : bass_(bass), saved_(bass.BASS_WASAPI_GetDevice()) {}
    ~CurrentWasapiDeviceRestorer() { bass_.BASS_WASAPI_SetDevice(saved_); }
    CurrentWasapiDeviceRestorer(const CurrentWasapiDeviceRestorer&) = delete;
    CurrentWasapiDeviceRestorer& operator=(const CurrentWasapiDeviceRestorer&) = delete;

private:
    const BassApi& bass_;
    BassDword saved_;
};

void ZeroFill(std::span<float> buffer) { std::fill(buffer.begin(), buffer.end(), 0.0f); }

// "r < chunk" compares as unsigned 32-bit values, so a failure (-1) is never below the chunk.
bool BelowChunk(BassDword result, std::uint32_t chunk) { return result < chunk; }

FetchResult FromWasapiDevice(const BassApi& bass, const FetchRequest& request, std::span<float> buffer) {
    CurrentWasapiDeviceRestorer restore(bass);
    bass.BASS_WASAPI_SetDevice(request.channel - 1);
    if (bass.BASS_WASAPI_GetData(buffer.data(), request.fftFlag) == kBassFailure) ZeroFill(buffer);
    return FetchResult::GoOn;
}

FetchResult FromMixerSourceThroughWasapi(const BassApi& bass, const FetchRequest& request,
                                         std::span<float> buffer) {
    if (!bass.BASSLoaded || !bass.BASSmixLoaded) throw OndavixError("Error: mixer source needs bass and bassmix");
    CurrentWasapiDeviceRestorer restore(bass);
    bass.BASS_WASAPI_SetDevice(static_cast<BassDword>(request.wasapiOutputDevice));
    const BassDword buffered = bass.BASS_WASAPI_GetData(nullptr, kBassDataAvailable);
    if (buffered == kBassFailure) return FetchResult::Skip;
    // Ask the mixer for the data that is audible now: as far back as the output has buffered.
    const double latency = bass.BASS_ChannelBytes2Seconds(request.channel, static_cast<std::uint64_t>(buffered));
    bass.BASS_ChannelSetAttribute(request.channel, kBassAttribMixerLatency, static_cast<float>(latency));
    const BassDword r = bass.BASS_Mixer_ChannelGetData(request.channel, buffer.data(), request.fftFlag);
    bass.BASS_ChannelSetAttribute(request.channel, kBassAttribMixerLatency, 0.0f);
    if (r == kBassFailure) ZeroFill(buffer);
    if (BelowChunk(r, request.bufferChunkSize)) return FetchResult::Skip;
    return r == 0 ? FetchResult::Skip : FetchResult::GoOn;
}

FetchResult FromBassChannel(const BassApi& bass, const FetchRequest& request, std::span<float> buffer) {
    const std::uint32_t channel = request.channel;
    if (bass.BASS_ChannelIsActive(channel) != kBassActivePlaying) return FetchResult::GoOn; // flat line
    BassDword r = kBassFailure;
    if (bass.BASSmixLoaded) {
        r = bass.BASS_Mixer_ChannelGetData(channel, buffer.data(), request.fftFlag);
        if (BelowChunk(r, request.bufferChunkSize)) return FetchResult::Skip;
    }
    if (r == kBassFailure) {
        if (bass.BASS_ChannelGetData(channel, nullptr, kBassDataAvailable) == 0) return FetchResult::Skip;
        if (bass.BASSmixLoaded && bass.BASS_Split_StreamGetSource(channel) != 0) {
            const BassDword available = bass.BASS_Split_StreamGetAvailable(channel);
            if (available != kBassFailure && BelowChunk(available, request.bufferChunkSize)) return FetchResult::Skip;
        }
        r = bass.BASS_ChannelGetData(channel, buffer.data(), request.fftFlag);
        if (BelowChunk(r, request.bufferChunkSize)) return FetchResult::Skip;
    }
    return r == 0 ? FetchResult::Skip : FetchResult::GoOn;
}

FetchResult FromFirstSource(const BassApi& bass, const FetchRequest& request, std::span<float> buffer) {
    const auto count = static_cast<std::int32_t>(buffer.size());
    if (request.event && *request.event) {
        return (*request.event)(buffer.data(), count) == 0 ? FetchResult::Skip : FetchResult::GoOn;
    }
    if (request.callback) {
        return CallHostFrameCallback(request.callback, request.display, buffer.data(), count) == 0 ? FetchResult::Skip
                                                                                             : FetchResult::GoOn;
    }
    if (IsWasapiDevice(bass, request.channel)) return FromWasapiDevice(bass, request, buffer);
    if (bass.BASSWASAPILoaded && request.wasapiOutputDevice >= 0) {
        return FromMixerSourceThroughWasapi(bass, request, buffer);
    }
    if (bass.BASSLoaded) return FromBassChannel(bass, request, buffer);
    return FetchResult::GoOn; // no source: a flat line
}

} // namespace

FetchResult FetchFFTData(const BassApi& bass, const FetchRequest& request, std::span<float> buffer) {
    try {
        return FromFirstSource(bass, request, buffer);
    } catch (...) {
        if (request.suppressErrors) return FetchResult::GoOn;
        throw OndavixError("Error: Exception: BASS_ChannelGetData()");
    }
}

} // namespace ondavix
