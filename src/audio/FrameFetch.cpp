#include "audio/FrameFetch.h"

#include <algorithm>

#include "audio/HostCallbackGuard.h"
#include "audio/WasapiDevice.h"
#include "base/OndavixError.h"

namespace ondavix {
namespace {

void ZeroFill(std::span<float> buffer) { std::fill(buffer.begin(), buffer.end(), 0.0f); }

// An FFT request is judged by what it returned: a channel holds only its playback (or mixer
// source) buffer, which may be shorter than the FFT, and the library then transforms what it has
// and reports fewer bytes. Nothing read keeps the previous line; a failure (-1) draws the buffer as
// it is.
FetchResult JudgeFft(BassDword result) { return result == 0 ? FetchResult::Skip : FetchResult::GoOn; }

// "r < chunk" compares as unsigned 32-bit values, so a failure (-1) is never below the chunk.
bool BelowChunk(BassDword result, std::uint32_t chunk) { return result < chunk; }

FetchResult FromWasapiDevice(const BassApi& bass, const FetchRequest& request, std::span<float> buffer) {
    CurrentWasapiDeviceRestorer restore(bass);
    bass.BASS_WASAPI_SetDevice(request.channel - 1);
    if (bass.BASS_WASAPI_GetData(buffer.data(), request.fftFlag) == kBassFailure) ZeroFill(buffer);
    return FetchResult::GoOn;
}

// The mixer's latency is the mixer's own setting, which the host may have chosen: it is put back
// after the read.
class MixerLatencyOverride {
public:
    MixerLatencyOverride(const BassApi& bass, BassDword mixer, float latency) : bass_(bass), mixer_(mixer) {
        // A mixer without the attribute (not a decoding mixer with BASS_MIXER_POSEX) gives its
        // source's newest data, which is all there is to read.
        if (mixer_ == 0 || !bass_.BASS_ChannelGetAttribute(mixer_, kBassAttribMixerLatency, &saved_)) return;
        set_ = bass_.BASS_ChannelSetAttribute(mixer_, kBassAttribMixerLatency, latency) != 0;
    }
    ~MixerLatencyOverride() {
        if (!set_) return;
        try {
            bass_.BASS_ChannelSetAttribute(mixer_, kBassAttribMixerLatency, saved_);
        } catch (...) {
            // Already leaving through the read's failure, or nothing left to put back.
        }
    }
    MixerLatencyOverride(const MixerLatencyOverride&) = delete;
    MixerLatencyOverride& operator=(const MixerLatencyOverride&) = delete;

private:
    const BassApi& bass_;
    BassDword mixer_;
    float saved_ = 0.0f;
    bool set_ = false;
};

FetchResult FromMixerSourceThroughWasapi(const BassApi& bass, const FetchRequest& request,
                                         std::span<float> buffer) {
    if (!bass.BASSLoaded || !bass.BASSmixLoaded) throw OndavixError("Error: mixer source needs bass and bassmix");
    CurrentWasapiDeviceRestorer restore(bass);
    bass.BASS_WASAPI_SetDevice(static_cast<BassDword>(request.wasapiOutputDevice));
    const BassDword buffered = bass.BASS_WASAPI_GetData(nullptr, kBassDataAvailable);
    if (buffered == kBassFailure) return FetchResult::Skip;
    // The output's buffer holds 32-bit float samples at the device's own rate and channel count,
    // whatever the source's format.
    BassWasapiInfo output{};
    if (!bass.BASS_WASAPI_GetInfo(&output) || output.freq == 0 || output.chans == 0) return FetchResult::Skip;
    const double latency = static_cast<double>(buffered) / (4.0 * output.freq * output.chans);
    BassDword r = kBassFailure;
    {
        // Ask the mixer for the data that is audible now: as far back as the output has buffered.
        MixerLatencyOverride audibleNow(bass, bass.BASS_Mixer_ChannelGetMixer(request.channel), static_cast<float>(latency));
        r = bass.BASS_Mixer_ChannelGetData(request.channel, buffer.data(), request.fftFlag);
    }
    if (r == kBassFailure) ZeroFill(buffer);
    return JudgeFft(r);
}

// A decoding channel gives its data to whoever reads it first: read by the view, it would be gone
// for the host. Only a splitter (whose data is the view's alone) and a mixer source (read through
// its mixer without taking) are read.
bool IsDecoding(const BassApi& bass, std::uint32_t channel) {
    BassChannelInfo info{};
    return bass.BASS_ChannelGetInfo(channel, &info) && (info.flags & kBassStreamDecode) != 0;
}

bool IsSplitter(const BassApi& bass, std::uint32_t channel) {
    return bass.BASSmixLoaded && bass.BASS_Split_StreamGetSource(channel) != 0;
}

FetchResult FromBassChannel(const BassApi& bass, const FetchRequest& request, std::span<float> buffer) {
    const std::uint32_t channel = request.channel;
    if (bass.BASS_ChannelIsActive(channel) != kBassActivePlaying) return FetchResult::GoOn; // flat line
    if (bass.BASSmixLoaded) {
        const BassDword r = bass.BASS_Mixer_ChannelGetData(channel, buffer.data(), request.fftFlag);
        if (r != kBassFailure) return JudgeFft(r);
    }
    const bool decoding = IsDecoding(bass, channel);
    // A decoding channel has no playback buffer to ask about.
    if (!decoding && bass.BASS_ChannelGetData(channel, nullptr, kBassDataAvailable) == 0) return FetchResult::Skip;
    const bool splitter = IsSplitter(bass, channel);
    if (decoding && !splitter) return FetchResult::GoOn; // flat line
    if (splitter) {
        // A splitter is read only once another reader has taken the data from the source, so
        // that the view never runs ahead of what is heard.
        const BassDword available = bass.BASS_Split_StreamGetAvailable(channel);
        if (available != kBassFailure && BelowChunk(available, request.bufferChunkSize)) return FetchResult::Skip;
    }
    return JudgeFft(bass.BASS_ChannelGetData(channel, buffer.data(), request.fftFlag));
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
