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

std::optional<DataRequest> parseRequest(DWORD length, const void* buffer)
{
    DataRequest request;
    if (length == BASS_DATA_AVAILABLE) {
        request.kind = DataRequest::Kind::Available;
        return request;
    }
    if (buffer == nullptr)
        return std::nullopt;
    if (length & 0x80000000u) {
        const auto samples = fftSamplesForFlag(length);
        if (!samples)
            return std::nullopt;
        request.kind = DataRequest::Kind::Fft;
        request.fftSamples = *samples;
        return request;
    }
    // Raw sample data: only BASS_DATA_FLOAT among the option bits.
    if (length & 0x30000000u)
        return std::nullopt;
    request.asFloat = (length & BASS_DATA_FLOAT) != 0;
    request.bytes = length & 0x0FFFFFFFu;
    return request;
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
        return channel->playQueue.empty() && !channel->ended ? BASS_ACTIVE_STALLED : BASS_ACTIVE_PLAYING;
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
    info->flags = (channel->flags & ~BASS_SAMPLE_FLOAT) | (channel->isFloat ? BASS_SAMPLE_FLOAT : 0);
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
        // On a mixer, and (beyond the original) on a mixer source, where it applies to that
        // source's BASS_Mixer_ChannelGetData alone.
        if (channel->kind != ChannelKind::Mixer && channel->mixer == 0)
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
        if (channel->kind != ChannelKind::Mixer && channel->mixer == 0)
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
    const auto request = parseRequest(length, buffer);
    if (!request)
        return fail(BASS_ERROR_ILLPARAM, kFailure);
    if (request->kind == DataRequest::Kind::Available) {
        setError(BASS_OK);
        if (channel->kind == ChannelKind::Recording)
            return static_cast<DWORD>(channel->heard->size() * channel->bytesPerFrame());
        if (channel->decode)
            return fail(BASS_ERROR_DECODE, kFailure); // no playback buffer to measure
        return static_cast<DWORD>(channel->playQueue.size() * channel->bytesPerSample());
    }
    if (channel->realTime())
        return dataFromHistory(*channel, *channel->heard, 0, buffer, length);
    return dataFromDecoder(channel, buffer, length);
}

} // namespace bassengine
