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
    // The playback buffer holds BASS_CONFIG_BUFFER (as it was when the channel was made): what a
    // real device holds of it counts, so the channel never has more than that buffered.
    const std::size_t inDevice = channel->inDevice.size() / channel->chans;
    const std::size_t target = channel->bufferFrames > inDevice ? channel->bufferFrames - inDevice : 0;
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

DWORD Engine::dataFromPlaybackBuffer(const Channel& channel, void* buffer, DWORD length)
{
    // Page BASS_ChannelGetData: a channel that is not decoding can only give what has been
    // written to its playback buffer (BASS_CONFIG_BUFFER); a request for more returns less. The
    // buffer starts with what is being heard (a real device's unfinished blocks) and goes on
    // with what is about to be: the data returned is what is heard from now on. Nothing is
    // removed. BASS_DATA_AVAILABLE: the bytes buffered, also while paused, stopped (0) or stalled.
    const auto request = parseRequest(length, buffer);
    if (request->kind == DataRequest::Kind::Available) {
        setError(BASS_OK);
        return static_cast<DWORD>(channel.framesNotHeard() * channel.bytesPerFrame());
    }
    thread_local std::vector<float> frames; // see dataFromHistory
    const std::size_t wanted = request->kind == DataRequest::Kind::Fft ? request->fftSamples : rawFramesWanted(channel, *request);
    const std::size_t got = std::min(wanted, channel.framesNotHeard());
    frames.resize(std::max(wanted, got) * channel.chans);
    const std::size_t fromDevice = std::min<std::size_t>(got * channel.chans, channel.inDevice.size());
    std::copy_n(channel.inDevice.begin(), fromDevice, frames.begin());
    std::copy_n(channel.playQueue.begin(), got * channel.chans - fromDevice, frames.begin() + static_cast<std::ptrdiff_t>(fromDevice));
    setError(BASS_OK);
    return deliverData(channel, *request, frames.data(), got, buffer);
}

DWORD Engine::dataFromHistory(const Channel& channel, const SampleHistory& history, std::size_t skipNewest, void* buffer, DWORD length)
{
    // A work buffer per thread: nothing here calls out, so it is never in use twice, and a
    // frame's worth of data is not allocated anew for every frame (costly on Wine's heap).
    thread_local std::vector<float> frames;
    const auto request = parseRequest(length, buffer, true);
    const std::size_t wanted = request->kind == DataRequest::Kind::Fft ? request->fftSamples : rawFramesWanted(channel, *request);
    frames.resize(wanted * channel.chans);
    const std::size_t got = history.copyNewest(frames.data(), wanted, skipNewest);
    setError(BASS_OK);
    return deliverData(channel, *request, frames.data(), got, buffer);
}

} // namespace bassengine
