// Channels played by BASS (not decoding): BASS_ChannelPlay, Pause, Stop and the playback buffer
// that BASS_ChannelGetData reads on a playing channel.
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

std::vector<Engine::ChannelPtr> Engine::playingChannels() const
{
    std::vector<ChannelPtr> playing;
    for (const auto& [handle, channel] : channels_)
        if (channel->kind != ChannelKind::Recording && !channel->decode && channel->state == PlayState::Playing)
            playing.push_back(channel);
    return playing;
}

void Engine::hear(Channel& channel, std::deque<float>& from, std::size_t frames)
{
    thread_local std::vector<float> moved;
    const auto samples = static_cast<std::ptrdiff_t>(std::min<std::size_t>(frames * channel.chans, from.size()));
    moved.assign(from.begin(), from.begin() + samples);
    from.erase(from.begin(), from.begin() + samples);
    channel.heard->append(moved.data(), moved.size() / channel.chans);
}

void Engine::finishIfDrained(const ChannelPtr& channel)
{
    if (channel->state != PlayState::Playing || !channel->ended || !channel->playQueue.empty() || !channel->inDevice.empty())
        return;
    channel->state = PlayState::Stopped;
    if (channel->flags & BASS_STREAM_AUTOFREE)
        removeChannel(channel);
}

void Engine::fillPlaybackBuffer(const ChannelPtr& channel)
{
    const auto target = static_cast<std::size_t>(kPlaybackBufferSeconds * channel->freq);
    const std::size_t queued = channel->queuedFrames();
    if (queued >= target || channel->ended)
        return;
    std::vector<float> block((target - queued) * channel->chans);
    const std::size_t got = pull(channel, block.data(), target - queued);
    channel->playQueue.insert(channel->playQueue.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got * channel->chans));
}

BOOL Engine::channelPlay(DWORD handle, BOOL restart)
{
    std::lock_guard lock(mutex_);
    const ChannelPtr channel = find(handle);
    if (!channel)
        return fail(BASS_ERROR_HANDLE, FALSE);
    if (channel->kind == ChannelKind::Recording) {
        if (channel->state == PlayState::Stopped)
            return fail(BASS_ERROR_NOTAVAIL, FALSE); // an ended recording is not restarted
        channel->state = PlayState::Playing;
        setError(BASS_OK);
        return TRUE;
    }
    if (channel->decode)
        return fail(BASS_ERROR_DECODE, FALSE);
    if (outputStopped_)
        return fail(BASS_ERROR_START, FALSE);
    if (restart) {
        channel->discardPlayback();
        channel->heard->clear();
        if (channel->kind == ChannelKind::FileStream) {
            channel->filePos = 0;
            channel->ended = false;
        }
    }
    channel->state = PlayState::Playing;
    fillPlaybackBuffer(channel);
    setError(BASS_OK);
    return TRUE;
}

BOOL Engine::channelPause(DWORD handle)
{
    std::lock_guard lock(mutex_);
    const ChannelPtr channel = find(handle);
    if (!channel)
        return fail(BASS_ERROR_HANDLE, FALSE);
    if (channel->kind != ChannelKind::Recording && channel->decode)
        return fail(BASS_ERROR_DECODE, FALSE);
    if (channel->state == PlayState::Paused)
        return fail(BASS_ERROR_ALREADY, FALSE);
    if (channel->state != PlayState::Playing)
        return fail(BASS_ERROR_NOPLAY, FALSE);
    channel->state = PlayState::Paused;
    setError(BASS_OK);
    return TRUE;
}

BOOL Engine::channelStop(DWORD handle)
{
    ChannelPtr recording;
    {
        std::lock_guard lock(mutex_);
        const ChannelPtr channel = find(handle);
        if (!channel)
            return fail(BASS_ERROR_HANDLE, FALSE);
        if (channel->kind == ChannelKind::Recording) {
            // Stopping a recording ends it and frees its handle.
            removeChannel(channel);
            recording = channel;
        } else if (!channel->decode) {
            channel->state = PlayState::Stopped;
            channel->discardPlayback();
            if (channel->flags & BASS_STREAM_AUTOFREE)
                removeChannel(channel);
        }
    }
    if (recording)
        stopRecordings({recording});
    setError(BASS_OK);
    return TRUE;
}

DWORD Engine::dataFromHistory(const Channel& channel, const SampleHistory& history, std::size_t skipNewest, void* buffer, DWORD length)
{
    // A work buffer per thread: nothing here calls out, so it is never in use twice, and a
    // frame's worth of data is not allocated anew for every frame (costly on Wine's heap).
    thread_local std::vector<float> frames;
    const auto request = parseRequest(length, buffer);
    if (request->kind == DataRequest::Kind::Fft) {
        frames.resize(request->fftSamples * channel.chans);
        const std::size_t got = history.copyNewest(frames.data(), request->fftSamples, skipNewest);
        computeSpectrum(frames.data(), got, channel.chans, request->fftSamples, static_cast<float*>(buffer));
        setError(BASS_OK);
        return static_cast<DWORD>(got * channel.bytesPerFrame());
    }
    const std::size_t sampleBytes = request->asFloat ? 4 : channel.bytesPerSample();
    const std::size_t wanted = request->bytes / (sampleBytes * channel.chans);
    frames.resize(wanted * channel.chans);
    const std::size_t got = history.copyNewest(frames.data(), wanted, skipNewest);
    floatToNative(frames.data(), got * channel.chans, request->asFloat || channel.isFloat, buffer);
    setError(BASS_OK);
    return static_cast<DWORD>(got * channel.chans * sampleBytes);
}

} // namespace bassengine
