// The output device (BASS_Init, BASS_Free, BASS_Start, BASS_Stop): the simulated output's clock
// and a real device's blocks, which decide what a playing channel has been heard to play.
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

BOOL Engine::init(int device, DWORD freq)
{
    {
        std::lock_guard lock(mutex_);
        const std::size_t namedDevices = options_.output ? options_.output->deviceCount() : 0;
        if (device < -1 || (device > 1 && static_cast<std::size_t>(device) - 1 > namedDevices))
            return fail(BASS_ERROR_DEVICE, FALSE);
        if (initialised_)
            return fail(BASS_ERROR_ALREADY, FALSE);
        outputFreq_ = freq == 0 ? 44100 : freq;
        std::unique_ptr<OutputSink> sink;
        if (device != 0 && options_.output) {
            // Hosts take -1 and 1 to work wherever they run: when the default does not open, the
            // simulated output plays instead. A named device is meant as such, so it fails.
            const bool named = device > 1;
            int error = BASS_ERROR_FORMAT;
            if (outputFreq_ >= kMinDeviceFreq && outputFreq_ <= kMaxDeviceFreq) {
                error = BASS_ERROR_DEVICE;
                const auto index = named ? std::optional<std::size_t>(static_cast<std::size_t>(device) - 2) : std::nullopt;
                sink = options_.output->open(index, deviceFormat(), error);
            }
            if (!sink && named)
                return fail(error, FALSE);
        }
        device_ = std::move(sink);
        deviceBlocks_.clear();
        deviceRetiredFrames_ = 0;
        initialised_ = true;
        outputStopped_ = false;
        outputPaused_ = false;
        outputDevice_ = device == -1 ? 1 : device;
    }
    startClock();
    setError(BASS_OK);
    return TRUE;
}

BOOL Engine::free()
{
    {
        std::lock_guard lock(mutex_);
        if (!initialised_)
            return fail(BASS_ERROR_INIT, FALSE);
        initialised_ = false;
        // Recordings belong to the record devices and outlive the output device.
        for (auto it = channels_.begin(); it != channels_.end();)
            it = it->second->kind == ChannelKind::Recording ? std::next(it) : channels_.erase(it);
    }
    stopClock();
    {
        std::lock_guard lock(mutex_);
        device_.reset();
        deviceBlocks_.clear();
    }
    setError(BASS_OK);
    return TRUE;
}

BOOL Engine::start()
{
    std::lock_guard lock(mutex_);
    if (!initialised_)
        return fail(BASS_ERROR_INIT, FALSE);
    outputStopped_ = false;
    outputPaused_ = false; // the channels BASS_Pause paused play on
    setError(BASS_OK);
    return TRUE;
}

BOOL Engine::pause()
{
    // Page BASS_ChannelIsActive: after BASS_Pause the playing channels read
    // BASS_ACTIVE_PAUSED_DEVICE until BASS_Start resumes them. A device plays silence meanwhile.
    std::lock_guard lock(mutex_);
    if (!initialised_)
        return fail(BASS_ERROR_INIT, FALSE);
    outputStopped_ = true;
    outputPaused_ = true;
    setError(BASS_OK);
    return TRUE;
}

BOOL Engine::stop()
{
    std::lock_guard lock(mutex_);
    if (!initialised_)
        return fail(BASS_ERROR_INIT, FALSE);
    outputStopped_ = true;
    for (const auto& [handle, channel] : channels_)
        if (channel->kind != ChannelKind::Recording && !channel->decode && channel->state == PlayState::Playing)
            channel->state = PlayState::Paused;
    setError(BASS_OK);
    return TRUE;
}

void Engine::startClock()
{
    if (!options_.realTimeClock || clockThread_.joinable())
        return;
    {
        std::lock_guard lock(clockMutex_);
        clockStop_ = false;
    }
    clockThread_ = std::thread([this] { clockLoop(); });
}

void Engine::stopClock()
{
    if (!clockThread_.joinable())
        return;
    {
        std::lock_guard lock(clockMutex_);
        clockStop_ = true;
    }
    clockWake_.notify_all();
    clockThread_.join();
}

void Engine::clockLoop()
{
    using namespace std::chrono;
    auto last = steady_clock::now();
    int silentWaits = 0;
    for (;;) {
        std::shared_ptr<OutputSink> device;
        {
            std::lock_guard lock(mutex_);
            device = device_;
        }
        if (device) {
            if (!pumpOutput()) {
                last = steady_clock::now(); // the device failed: the simulated output from now on
                continue;
            }
            // The device paces the loop: it wakes when a block has been played.
            if (device->waitForProgress(kDeviceWait)) {
                silentWaits = 0;
            } else if (++silentWaits >= kDeviceSilentWaits) {
                silentWaits = 0;
                std::lock_guard lock(mutex_);
                if (device_ == device)
                    closeDevice();
                last = steady_clock::now();
            }
            std::lock_guard lock(clockMutex_);
            if (clockStop_)
                return;
            continue;
        }
        {
            std::unique_lock lock(clockMutex_);
            if (clockWake_.wait_for(lock, milliseconds(5), [this] { return clockStop_; }))
                return;
        }
        const auto now = steady_clock::now();
        advanceOutput(duration<double>(now - last).count());
        last = now;
    }
}

void Engine::advanceOutput(double seconds)
{
    std::lock_guard lock(mutex_);
    // While a real device plays, what it has played is the clock.
    if (!initialised_ || outputStopped_ || device_ || seconds <= 0.0)
        return;
    for (const auto& channel : playingChannels()) {
        if (!channels_.count(channel->handle))
            continue; // freed by a stream procedure meanwhile
        const double due = channel->clockCarry + seconds * channel->freq;
        const auto frames = static_cast<std::size_t>(due);
        const std::size_t take = std::min(frames, channel->queuedFrames());
        channel->clockCarry = take == frames ? due - static_cast<double>(frames) : 0.0;
        hear(*channel, channel->playQueue, take);
        fillPlaybackBuffer(channel);
        finishIfDrained(channel);
    }
}

OutputFormat Engine::deviceFormat() const
{
    OutputFormat format;
    format.freq = outputFreq_;
    format.chans = kDeviceChans;
    format.blockFrames = std::max<std::size_t>(1, outputFreq_ / kDeviceBlocksPerSecond);
    format.blockCount = kDeviceBlocks;
    return format;
}

bool Engine::pumpOutput()
{
    std::lock_guard lock(mutex_);
    if (!device_)
        return false;
    if (!initialised_)
        return true;
    retireDeviceBlocks(device_->playedFrames());
    thread_local std::vector<float> block;
    for (std::size_t room = device_->freeBlocks(); room > 0 && device_; --room) {
        mixDeviceBlock(block);
        if (!device_->write(block.data())) {
            closeDevice();
            return false;
        }
    }
    for (const auto& channel : playingChannels())
        if (channels_.count(channel->handle))
            finishIfDrained(channel);
    return true;
}

void Engine::mixDeviceBlock(std::vector<float>& block)
{
    const OutputFormat format = deviceFormat();
    block.assign(format.blockFrames * format.chans, 0.0f);
    std::vector<DevicePart> parts;
    // A stopped output plays silence; its channels are paused.
    if (!outputStopped_) {
        for (const auto& channel : playingChannels()) {
            if (!channels_.count(channel->handle))
                continue; // freed by a stream procedure meanwhile
            const MixSource source{channel->playQueue, channel->chans, static_cast<double>(channel->freq) / format.freq, channel->volume};
            const std::size_t used = mixIntoBlock(source, channel->mixPhase, block.data(), format.blockFrames, format.chans);
            const auto samples = static_cast<std::ptrdiff_t>(used * channel->chans);
            channel->inDevice.insert(channel->inDevice.end(), channel->playQueue.begin(), channel->playQueue.begin() + samples);
            channel->playQueue.erase(channel->playQueue.begin(), channel->playQueue.begin() + samples);
            if (used > 0)
                parts.push_back({channel->handle, channel->outputGeneration, used});
            fillPlaybackBuffer(channel);
        }
    }
    // Recorded before the write: should the device refuse the block, closeDevice() hands these
    // frames back with the rest.
    deviceBlocks_.push_back(std::move(parts));
}

void Engine::retireDeviceBlocks(std::uint64_t playedFrames)
{
    const std::size_t blockFrames = deviceFormat().blockFrames;
    while (!deviceBlocks_.empty() && playedFrames >= deviceRetiredFrames_ + blockFrames) {
        for (const DevicePart& part : deviceBlocks_.front()) {
            const ChannelPtr channel = find(part.handle);
            // Stopped, restarted or freed since: those frames were thrown away.
            if (channel && channel->outputGeneration == part.generation)
                hear(*channel, channel->inDevice, part.frames);
        }
        deviceBlocks_.pop_front();
        deviceRetiredFrames_ += blockFrames;
    }
}

void Engine::closeDevice()
{
    // What the device had not played yet goes back to the front of the playback buffers, so that
    // the simulated output plays it instead and nothing is lost or heard twice.
    for (const auto& [handle, channel] : channels_) {
        channel->playQueue.insert(channel->playQueue.begin(), channel->inDevice.begin(), channel->inDevice.end());
        channel->inDevice.clear();
        channel->mixPhase = 0.0;
    }
    deviceBlocks_.clear();
    device_.reset();
}

} // namespace bassengine
