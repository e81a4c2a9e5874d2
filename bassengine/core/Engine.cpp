// The handle table and the calls common to every kind of channel: information, attributes,
// state and the dispatch of BASS_ChannelGetData to the unit of the channel's kind.
#include "EngineChannels.h"

#include "ErrorState.h"
#include "FftMagnitudes.h"
#include "OutputMix.h"
#include "SampleConvert.h"
#include "SampleHistory.h"
#include "WavFile.h"

#include "bassengine/bassmix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace bassengine {

using namespace detail;

namespace {
std::atomic<std::uint64_t> nextEngineId{1};
} // namespace

namespace detail {

std::optional<DataRequest> parseRequest(DWORD length, const void* buffer, bool nullBufferAllowed)
{
    // BASS_ChannelGetData: the length is a byte count (up to 0xFFFFFFF) and/or flags.
    DataRequest request;
    if (length == BASS_DATA_AVAILABLE) {
        request.kind = DataRequest::Kind::Available;
        return request;
    }
    request.noRemove = (length & kDataNoRemove) != 0;
    length &= ~kDataNoRemove;
    if (length & 0x80000000u) {
        const auto samples = fftSamplesForFlag(length);
        if (!samples || buffer == nullptr)
            return std::nullopt;
        request.kind = DataRequest::Kind::Fft;
        request.fftSamples = *samples;
        request.fftOptions = length & kFftOptionMask;
        return request;
    }
    request.asFloat = (length & BASS_DATA_FLOAT) != 0;
    request.asFixed = (length & kDataFixed) != 0;
    if (request.asFloat && request.asFixed)
        return std::nullopt;
    if (buffer == nullptr && !nullBufferAllowed)
        return std::nullopt;
    request.bytes = length & 0x0FFFFFFFu;
    return request;
}

std::size_t rawFramesWanted(const Channel& channel, const DataRequest& request)
{
    const std::size_t sampleBytes = request.asFloat || request.asFixed ? 4 : channel.bytesPerSample();
    return request.bytes / (sampleBytes * channel.chans);
}

DWORD deliverData(const Channel& channel, const DataRequest& request, const float* frames, std::size_t got, void* buffer)
{
    if (request.kind == DataRequest::Kind::Fft) {
        computeSpectrum(frames, got, channel.chans, request.fftSamples, static_cast<float*>(buffer), request.fftOptions);
        return static_cast<DWORD>(got * channel.bytesPerFrame());
    }
    const std::size_t samples = got * channel.chans;
    if (buffer == nullptr) // a recording's data discarded
        return static_cast<DWORD>(samples * channel.bytesPerSample());
    if (request.asFixed) {
        floatToFixed824(frames, samples, buffer);
        return static_cast<DWORD>(samples * 4);
    }
    const std::size_t sampleBytes = request.asFloat ? 4 : channel.bytesPerSample();
    floatToNative(frames, samples, sampleBytes, buffer);
    return static_cast<DWORD>(samples * sampleBytes);
}

} // namespace detail

Engine::Engine(Options options) : engineId_(nextEngineId++), options_(std::move(options)) {}

Engine::~Engine()
{
    stopClock();
    std::vector<ChannelPtr> recordings;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [handle, channel] : channels_)
            if (channel->kind == ChannelKind::Recording)
                recordings.push_back(channel);
        channels_.clear();
    }
    stopRecordings(recordings);
}

Engine::ChannelPtr Engine::find(DWORD handle) const
{
    const auto it = channels_.find(handle);
    return it == channels_.end() ? nullptr : it->second;
}

DWORD Engine::newHandle()
{
    // Handles are never reused while the process runs, and never fall into 1..254, the range a
    // host may read as a WASAPI device number.
    do {
        ++nextHandle_;
        if (nextHandle_ < 0x10000)
            nextHandle_ = 0x10000;
    } while (channels_.count(nextHandle_));
    return nextHandle_;
}

HSTREAM Engine::addChannel(ChannelPtr channel)
{
    channel->handle = newHandle();
    // BASS_CONFIG_BUFFER applies to the channels made after it is set.
    channel->bufferMs = config_.bufferMs;
    channel->bufferFrames = std::max<std::size_t>(1, framesFor(config_.bufferMs, channel->freq));
    if (channel->realTime())
        channel->heard = std::make_unique<SampleHistory>(channel->chans, historyFramesFor(channel->freq));
    channels_[channel->handle] = channel;
    setError(BASS_OK);
    return channel->handle;
}

void Engine::removeChannel(const ChannelPtr& channel)
{
    channels_.erase(channel->handle);
    if (channel->kind == ChannelKind::Mixer) {
        for (DWORD source : channel->sources)
            if (auto s = find(source)) {
                s->mixer = 0;
                s->mixHistory.reset();
            }
    }
    if (channel->mixer != 0)
        if (auto m = find(channel->mixer))
            std::erase(m->sources, channel->handle);
    if (channel->kind == ChannelKind::Splitter)
        if (auto s = find(channel->splitSource); s && s->splitBuffer)
            std::erase(s->splitBuffer->readers, channel->handle);
}

std::size_t Engine::pull(const ChannelPtr& channel, float* out, std::size_t frames)
{
    // The shared pointer keeps the channel alive should a stream procedure free it.
    switch (channel->kind) {
    case ChannelKind::Mixer:
        return pullMixer(*channel, out, frames);
    case ChannelKind::Splitter:
        return pullSplitter(*channel, out, frames);
    case ChannelKind::Recording:
        return 0;
    default:
        return pullSource(*channel, out, frames);
    }
}

DWORD Engine::channelIsActive(DWORD handle)
{
    std::lock_guard lock(mutex_);
    const ChannelPtr channel = find(handle);
    if (!channel)
        return fail(BASS_ERROR_HANDLE, DWORD{BASS_ACTIVE_STOPPED});
    setError(BASS_OK);
    if (channel->kind == ChannelKind::Recording)
        return channel->state == PlayState::Playing ? BASS_ACTIVE_PLAYING
               : channel->state == PlayState::Paused ? BASS_ACTIVE_PAUSED
                                                     : BASS_ACTIVE_STOPPED;
    if (channel->decode)
        return channel->ended ? BASS_ACTIVE_STOPPED : BASS_ACTIVE_PLAYING;
    switch (channel->state) {
    case PlayState::Playing:
        // BASS_Pause pauses the device: its playing channels wait for BASS_Start.
        if (outputPaused_)
            return BASS_ACTIVE_PAUSED_DEVICE;
        return channel->framesNotHeard() == 0 && !channel->ended ? BASS_ACTIVE_STALLED : BASS_ACTIVE_PLAYING;
    case PlayState::Paused:
        return BASS_ACTIVE_PAUSED;
    default:
        return BASS_ACTIVE_STOPPED;
    }
}

BOOL Engine::channelGetInfo(DWORD handle, BASS_CHANNELINFO* info)
{
    std::lock_guard lock(mutex_);
    const ChannelPtr channel = find(handle);
    if (!channel)
        return fail(BASS_ERROR_HANDLE, FALSE);
    if (info == nullptr)
        return fail(BASS_ERROR_ILLPARAM, FALSE);
    info->freq = channel->freq;
    info->chans = channel->chans;
    info->flags = (channel->flags & ~(BASS_SAMPLE_FLOAT | BASS_SAMPLE_8BITS)) | (channel->isFloat ? BASS_SAMPLE_FLOAT : 0) |
                  (channel->is8bit ? BASS_SAMPLE_8BITS : 0);
    info->ctype = channel->ctype;
    info->origres = channel->origres;
    info->plugin = 0;
    info->sample = 0;
    info->filename = channel->filename.empty() ? nullptr : channel->filename.c_str();
    setError(BASS_OK);
    return TRUE;
}

double Engine::channelBytes2Seconds(DWORD handle, QWORD pos)
{
    std::lock_guard lock(mutex_);
    const ChannelPtr channel = find(handle);
    if (!channel)
        return fail(BASS_ERROR_HANDLE, -1.0);
    setError(BASS_OK);
    return static_cast<double>(pos) / (static_cast<double>(channel->freq) * static_cast<double>(channel->bytesPerFrame()));
}

BOOL Engine::channelSetAttribute(DWORD handle, DWORD attrib, float value)
{
    std::lock_guard lock(mutex_);
    const ChannelPtr channel = find(handle);
    if (!channel)
        return fail(BASS_ERROR_HANDLE, FALSE);
    if (!std::isfinite(value))
        return fail(BASS_ERROR_ILLPARAM, FALSE);
    switch (attrib) {
    case BASS_ATTRIB_FREQ:
        // The simulated output does not resample: the rate is accepted and reported back.
        if (value != 0.0f && (value < 100.0f || value > 384000.0f))
            return fail(BASS_ERROR_ILLPARAM, FALSE);
        break;
    case BASS_ATTRIB_VOL:
        channel->volume = std::max(0.0f, value);
        break;
    case BASS_ATTRIB_PAN:
        channel->pan = std::clamp(value, -1.0f, 1.0f);
        break;
    case BASS_ATTRIB_MIXER_LATENCY:
        // A decoding mixer made with BASS_MIXER_POSEX only (page BASS_ATTRIB_MIXER_LATENCY).
        if (!acceptsMixerLatency(*channel))
            return fail(BASS_ERROR_ILLTYPE, FALSE);
        channel->mixerLatency = std::max(0.0f, value);
        break;
    default:
        return fail(BASS_ERROR_ILLTYPE, FALSE);
    }
    setError(BASS_OK);
    return TRUE;
}

BOOL Engine::channelGetAttribute(DWORD handle, DWORD attrib, float* value)
{
    std::lock_guard lock(mutex_);
    const ChannelPtr channel = find(handle);
    if (!channel)
        return fail(BASS_ERROR_HANDLE, FALSE);
    if (value == nullptr)
        return fail(BASS_ERROR_ILLPARAM, FALSE);
    switch (attrib) {
    case BASS_ATTRIB_FREQ:
        *value = static_cast<float>(channel->freq);
        break;
    case BASS_ATTRIB_VOL:
        *value = channel->volume;
        break;
    case BASS_ATTRIB_PAN:
        *value = channel->pan;
        break;
    case BASS_ATTRIB_MIXER_LATENCY:
        if (!acceptsMixerLatency(*channel))
            return fail(BASS_ERROR_ILLTYPE, FALSE);
        *value = channel->mixerLatency;
        break;
    default:
        return fail(BASS_ERROR_ILLTYPE, FALSE);
    }
    setError(BASS_OK);
    return TRUE;
}

DWORD Engine::channelGetData(DWORD handle, void* buffer, DWORD length)
{
    std::lock_guard lock(mutex_);
    const ChannelPtr channel = find(handle);
    if (!channel)
        return fail(BASS_ERROR_HANDLE, kFailure);
    const bool recording = channel->kind == ChannelKind::Recording;
    const auto request = parseRequest(length, buffer, recording);
    // BASS_DATA_NOREMOVE is valid on a recording only (BASS_ERROR_ILLPARAM elsewhere).
    if (!request || (request->noRemove && !recording))
        return fail(BASS_ERROR_ILLPARAM, kFailure);
    if (recording)
        return dataFromRecording(*channel, buffer, length);
    if (channel->decode) {
        if (request->kind == DataRequest::Kind::Available)
            return fail(BASS_ERROR_NOTAVAIL, kFailure); // a decoding channel has no playback buffer
        return dataFromDecoder(channel, buffer, length);
    }
    return dataFromPlaybackBuffer(*channel, buffer, length);
}

BOOL Engine::setConfig(DWORD option, DWORD value)
{
    std::lock_guard lock(mutex_);
    switch (option) {
    case kConfigBuffer:
        config_.bufferMs = std::clamp<DWORD>(value, 10, 5000); // capped (page BASS_CONFIG_BUFFER)
        break;
    case kConfigRecBuffer:
        config_.recBufferMs = std::clamp<DWORD>(value, 1000, 5000);
        break;
    case kConfigMixerBuffer:
        if (value == 0)
            return fail(BASS_ERROR_ILLPARAM, FALSE);
        config_.mixerBuffer = value;
        break;
    case kConfigSplitBuffer:
        if (value == 0)
            return fail(BASS_ERROR_ILLPARAM, FALSE);
        config_.splitBufferMs = value;
        break;
    default:
        return fail(BASS_ERROR_ILLTYPE, FALSE);
    }
    setError(BASS_OK);
    return TRUE;
}

DWORD Engine::getConfig(DWORD option)
{
    std::lock_guard lock(mutex_);
    DWORD value = 0;
    switch (option) {
    case kConfigBuffer:
        value = config_.bufferMs;
        break;
    case kConfigRecBuffer:
        value = config_.recBufferMs;
        break;
    case kConfigMixerBuffer:
        value = config_.mixerBuffer;
        break;
    case kConfigSplitBuffer:
        value = config_.splitBufferMs;
        break;
    default:
        return fail(BASS_ERROR_ILLTYPE, kFailure);
    }
    setError(BASS_OK);
    return value;
}

} // namespace bassengine
