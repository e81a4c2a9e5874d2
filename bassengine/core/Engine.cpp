#include "Engine.h"

#include "ErrorState.h"
#include "SampleConvert.h"
#include "SampleHistory.h"
#include "FftMagnitudes.h"
#include "OutputMix.h"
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

namespace {

constexpr DWORD kFailure = 0xFFFFFFFFu;
constexpr DWORD kRecordPause = 0x8000;           // BASS_RECORD_PAUSE
constexpr double kPlaybackBufferSeconds = 0.5;  // the playback buffer a playing channel keeps
constexpr std::size_t kMinHistoryFrames = 65536; // two FFT32768 frames
constexpr std::size_t kSplitBufferFrames = 1 << 17;
constexpr DWORD kMaxChannels = 8;
// A real output device plays stereo in blocks of 25 ms, four at a time: 100 ms ahead of what
// it is playing, enough for a clock thread that wakes late on a busy machine, little enough
// that a channel started or stopped is heard to do so at once.
constexpr std::uint32_t kDeviceChans = 2;
constexpr DWORD kDeviceBlocksPerSecond = 40;
constexpr std::size_t kDeviceBlocks = 4;
// A device that has not finished a block in 50 waits of 20 ms (a second, forty blocks' time)
// has stopped playing: it is closed and the simulated output takes over, so that playing
// channels do not stand still.
constexpr auto kDeviceWait = std::chrono::milliseconds(20);
constexpr int kDeviceSilentWaits = 50;
// Rates outside these take the simulated output (a named device: BASS_ERROR_FORMAT).
constexpr DWORD kMinDeviceFreq = 1000;
constexpr DWORD kMaxDeviceFreq = 384000;

std::atomic<std::uint64_t> nextEngineId{1};

// The record device a thread has chosen, tagged with the engine it belongs to.
struct ThreadRecordDevice {
    std::uint64_t engineId = 0;
    int device = -1;
};
thread_local ThreadRecordDevice threadRecordDevice;

std::size_t historyFramesFor(DWORD freq) { return std::max<std::size_t>(kMinHistoryFrames, std::size_t{freq} * 2); }

// What a BASS_ChannelGetData length asks for.
struct DataRequest {
    enum class Kind { Available, Fft, Raw } kind = Kind::Raw;
    std::size_t fftSamples = 0;
    DWORD bytes = 0;
    bool asFloat = false;
};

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

} // namespace

enum class ChannelKind { UserStream, PushStream, FileStream, Mixer, Splitter, Recording };
enum class PlayState { Stopped, Playing, Paused };

struct SplitBuffer {
    DWORD channels = 0;
    std::deque<float> samples;  // interleaved source frames
    std::uint64_t firstFrame = 0; // absolute index of the oldest frame held
    std::vector<DWORD> readers;
    std::uint64_t endFrame() const { return firstFrame + samples.size() / channels; }
};

struct RecordingWorker {
    DWORD handle = 0;
    RECORDPROC* proc = nullptr;
    void* user = nullptr;
    std::unique_ptr<CaptureStream> stream;
    DWORD chans = 2;
    bool isFloat = true;
    std::size_t periodFrames = 4410;
    std::atomic<bool> stop{false};
    std::thread thread;
};

struct Channel {
    DWORD handle = 0;
    ChannelKind kind = ChannelKind::UserStream;
    DWORD freq = 44100;
    DWORD chans = 2;
    bool isFloat = false;
    DWORD flags = 0;
    DWORD ctype = BASS_CTYPE_STREAM;
    DWORD origres = 0;
    bool decode = false;
    std::string filename;

    // Sources of new data
    STREAMPROC* proc = nullptr;
    void* user = nullptr;
    std::vector<std::uint8_t> fileData;
    bool fileIsFloat = false;
    std::size_t filePos = 0;
    std::deque<float> pushQueue;
    bool pushEnded = false;
    bool ended = false;

    // Playback
    PlayState state = PlayState::Stopped;
    std::deque<float> playQueue; // the playback buffer
    double clockCarry = 0.0;      // the simulated output's fraction of a frame
    std::unique_ptr<SampleHistory> heard;
    // On a real output device: frames mixed into blocks the device has not finished playing,
    // the position between two frames the next block starts at, and a count that tells the
    // device's record of earlier frames from these once the channel's data is thrown away.
    std::deque<float> inDevice;
    double mixPhase = 0.0;
    std::uint64_t outputGeneration = 0;

    // Attributes
    float volume = 1.0f;
    float pan = 0.0f;
    float mixerLatency = 0.0f;

    // As a mixer
    std::vector<DWORD> sources;
    // As a mixer source
    DWORD mixer = 0;
    std::unique_ptr<SampleHistory> mixHistory;

    // As a splitter
    DWORD splitSource = 0;
    std::vector<int> chanmap;
    std::uint64_t splitPos = 0;
    bool splitSlave = false;
    // As the source of splitters
    std::unique_ptr<SplitBuffer> splitBuffer;

    // As a recording
    int recordDevice = -1;
    std::shared_ptr<RecordingWorker> worker;

    std::size_t bytesPerSample() const { return isFloat ? 4 : 2; }
    std::size_t bytesPerFrame() const { return chans * bytesPerSample(); }
    bool realTime() const { return kind == ChannelKind::Recording || !decode; }
    std::size_t queuedFrames() const { return playQueue.size() / chans; }
    std::size_t framesNotHeard() const { return (playQueue.size() + inDevice.size()) / chans; }
    void discardPlayback()
    {
        playQueue.clear();
        inDevice.clear();
        clockCarry = 0.0;
        mixPhase = 0.0;
        ++outputGeneration;
    }
};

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

// ---- handles ------------------------------------------------------------------------------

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

// ---- output device ------------------------------------------------------------------------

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

// ---- producing data -----------------------------------------------------------------------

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

std::size_t Engine::pullSource(Channel& channel, float* out, std::size_t frames)
{
    if (channel.ended || frames == 0)
        return 0;
    const std::size_t samples = frames * channel.chans;
    switch (channel.kind) {
    case ChannelKind::UserStream: {
        if (channel.proc == nullptr)
            return 0; // a dummy stream has no data
        std::vector<std::uint8_t> bytes(frames * channel.bytesPerFrame());
        const DWORD result = channel.proc(channel.handle, bytes.data(), static_cast<DWORD>(bytes.size()), channel.user);
        if (result & BASS_STREAMPROC_END)
            channel.ended = true;
        const std::size_t produced = std::min<std::size_t>(result & ~BASS_STREAMPROC_END, bytes.size()) / channel.bytesPerFrame();
        nativeToFloat(bytes.data(), channel.isFloat, produced * channel.chans, out);
        return produced;
    }
    case ChannelKind::PushStream: {
        const std::size_t n = std::min(samples, channel.pushQueue.size());
        std::copy_n(channel.pushQueue.begin(), n, out);
        channel.pushQueue.erase(channel.pushQueue.begin(), channel.pushQueue.begin() + static_cast<std::ptrdiff_t>(n));
        if (channel.pushQueue.empty() && channel.pushEnded)
            channel.ended = true;
        return n / channel.chans;
    }
    case ChannelKind::FileStream: {
        const std::size_t fileSampleBytes = channel.fileIsFloat ? 4 : 2;
        const std::size_t fileFrameBytes = fileSampleBytes * channel.chans;
        std::size_t produced = 0;
        while (produced < frames) {
            const std::size_t left = (channel.fileData.size() - channel.filePos) / fileFrameBytes;
            if (left == 0) {
                if ((channel.flags & BASS_SAMPLE_LOOP) && !channel.fileData.empty()) {
                    channel.filePos = 0;
                    continue;
                }
                channel.ended = true;
                break;
            }
            const std::size_t n = std::min(left, frames - produced);
            nativeToFloat(channel.fileData.data() + channel.filePos, channel.fileIsFloat, n * channel.chans, out + produced * channel.chans);
            channel.filePos += n * fileFrameBytes;
            produced += n;
        }
        return produced;
    }
    default:
        return 0;
    }
}

std::size_t Engine::pullMixer(Channel& mixer, float* out, std::size_t frames)
{
    if (mixer.ended)
        return 0;
    std::fill_n(out, frames * mixer.chans, 0.0f);
    bool anyData = false;
    bool allEnded = !mixer.sources.empty();
    std::vector<float> block;
    const std::vector<DWORD> sources = mixer.sources; // a stream procedure may change the list
    for (DWORD handle : sources) {
        const ChannelPtr source = find(handle);
        if (!source)
            continue;
        block.assign(frames * source->chans, 0.0f);
        const std::size_t got = pull(source, block.data(), frames);
        anyData = anyData || got > 0;
        allEnded = allEnded && source->ended;
        // The source's record of what the mixer took keeps step with the mixer's output, so
        // that a latency in mixer frames finds the data heard at that moment.
        if (source->mixHistory)
            source->mixHistory->append(block.data(), frames);
        const float gain = source->volume;
        for (std::size_t f = 0; f < got; ++f) {
            for (DWORD c = 0; c < mixer.chans; ++c) {
                float value;
                if (source->chans == mixer.chans)
                    value = block[f * source->chans + c];
                else if (mixer.chans == 1) {
                    value = 0.0f;
                    for (DWORD s = 0; s < source->chans; ++s)
                        value += block[f * source->chans + s];
                    value /= static_cast<float>(source->chans);
                } else
                    value = block[f * source->chans + c % source->chans];
                out[f * mixer.chans + c] += value * gain;
            }
        }
    }
    if (allEnded && (mixer.flags & BASS_MIXER_END))
        mixer.ended = true;
    return anyData || (mixer.flags & BASS_MIXER_NONSTOP) ? frames : 0;
}

void Engine::feedSplitters(Channel& source, const float* frames, std::size_t count)
{
    SplitBuffer* buffer = source.splitBuffer.get();
    if (!buffer || count == 0)
        return;
    buffer->samples.insert(buffer->samples.end(), frames, frames + count * buffer->channels);
    // Drop what every reader has consumed, and beyond the buffer's size what the slowest
    // have not: those readers lose it, as with an overflowing splitter buffer.
    std::uint64_t keepFrom = buffer->endFrame();
    for (DWORD reader : buffer->readers)
        if (auto r = find(reader))
            keepFrom = std::min(keepFrom, r->splitPos);
    if (buffer->endFrame() - keepFrom > kSplitBufferFrames)
        keepFrom = buffer->endFrame() - kSplitBufferFrames;
    if (keepFrom > buffer->firstFrame) {
        const auto drop = static_cast<std::ptrdiff_t>((keepFrom - buffer->firstFrame) * buffer->channels);
        buffer->samples.erase(buffer->samples.begin(), buffer->samples.begin() + drop);
        buffer->firstFrame = keepFrom;
    }
}

std::size_t Engine::pullSplitter(Channel& splitter, float* out, std::size_t frames)
{
    const ChannelPtr source = find(splitter.splitSource);
    if (!source || !source->splitBuffer)
        return 0;
    SplitBuffer& buffer = *source->splitBuffer;
    if (splitter.splitPos < buffer.firstFrame)
        splitter.splitPos = buffer.firstFrame; // overflowed: skip what was lost
    const std::uint64_t held = buffer.endFrame() - splitter.splitPos;
    if (held < frames && !splitter.splitSlave && source->kind != ChannelKind::Recording) {
        std::vector<float> block((frames - held) * source->chans);
        const std::size_t got = pull(source, block.data(), frames - static_cast<std::size_t>(held));
        feedSplitters(*source, block.data(), got);
        if (splitter.splitPos < buffer.firstFrame)
            splitter.splitPos = buffer.firstFrame;
    }
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(frames, buffer.endFrame() - splitter.splitPos));
    const std::size_t base = static_cast<std::size_t>(splitter.splitPos - buffer.firstFrame) * buffer.channels;
    for (std::size_t f = 0; f < n; ++f)
        for (DWORD c = 0; c < splitter.chans; ++c) {
            const std::size_t from = splitter.chanmap.empty() ? c : static_cast<std::size_t>(splitter.chanmap[c]);
            out[f * splitter.chans + c] = buffer.samples[base + f * buffer.channels + from];
        }
    splitter.splitPos += n;
    if (splitter.ended == false && n == 0 && source->ended && buffer.endFrame() == splitter.splitPos)
        splitter.ended = true;
    return n;
}

// ---- streams ------------------------------------------------------------------------------

HSTREAM Engine::streamCreate(DWORD freq, DWORD chans, DWORD flags, STREAMPROC* proc, void* user)
{
    std::lock_guard lock(mutex_);
    if (!initialised_)
        return fail(BASS_ERROR_INIT, HSTREAM{0});
    if (flags & BASS_SAMPLE_8BITS)
        return fail(BASS_ERROR_FORMAT, HSTREAM{0});
    if (chans < 1 || chans > kMaxChannels)
        return fail(BASS_ERROR_ILLPARAM, HSTREAM{0});
    if (freq < 1 || freq > 384000)
        return fail(BASS_ERROR_FREQ, HSTREAM{0});
    if ((flags & BASS_STREAM_DECODE) && (flags & BASS_STREAM_AUTOFREE))
        return fail(BASS_ERROR_NOTAVAIL, HSTREAM{0});
    if (reinterpret_cast<std::intptr_t>(proc) == -2) // STREAMPROC_DEVICE: not simulated
        return fail(BASS_ERROR_NOTAVAIL, HSTREAM{0});
    auto channel = std::make_shared<Channel>();
    channel->kind = proc == STREAMPROC_PUSH ? ChannelKind::PushStream : ChannelKind::UserStream;
    channel->freq = freq;
    channel->chans = chans;
    channel->flags = flags;
    channel->isFloat = (flags & BASS_SAMPLE_FLOAT) != 0;
    channel->decode = (flags & BASS_STREAM_DECODE) != 0;
    if (channel->kind == ChannelKind::UserStream) {
        channel->proc = proc;
        channel->user = user;
    }
    return addChannel(channel);
}

HSTREAM Engine::streamCreateFile(bool mem, const void* file, QWORD offset, QWORD length, DWORD flags)
{
    std::lock_guard lock(mutex_);
    if (!initialised_)
        return fail(BASS_ERROR_INIT, HSTREAM{0});
    if (file == nullptr)
        return fail(BASS_ERROR_ILLPARAM, HSTREAM{0});
    if ((flags & BASS_STREAM_DECODE) && (flags & BASS_STREAM_AUTOFREE))
        return fail(BASS_ERROR_NOTAVAIL, HSTREAM{0});
    if (flags & BASS_SAMPLE_8BITS)
        return fail(BASS_ERROR_FORMAT, HSTREAM{0});
    std::vector<std::uint8_t> bytes;
    std::string filename;
    if (mem) {
        if (length == 0)
            return fail(BASS_ERROR_ILLPARAM, HSTREAM{0});
        const auto* start = static_cast<const std::uint8_t*>(file) + offset;
        bytes.assign(start, start + length);
    } else {
        std::filesystem::path path;
        if (flags & BASS_UNICODE)
            path = std::filesystem::path(static_cast<const wchar_t*>(file));
        else
            path = std::filesystem::path(static_cast<const char*>(file));
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return fail(BASS_ERROR_FILEOPEN, HSTREAM{0});
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (offset > bytes.size())
            return fail(BASS_ERROR_FILEFORM, HSTREAM{0});
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        if (length != 0 && length < bytes.size())
            bytes.resize(static_cast<std::size_t>(length));
        filename = path.string();
    }
    const auto parsed = parseWav(bytes);
    if (const auto* error = std::get_if<WavError>(&parsed))
        return fail(*error == WavError::NotWave ? BASS_ERROR_FILEFORM : BASS_ERROR_FORMAT, HSTREAM{0});
    const auto& layout = std::get<WavLayout>(parsed);
    auto channel = std::make_shared<Channel>();
    channel->kind = ChannelKind::FileStream;
    channel->freq = layout.sampleRate;
    channel->chans = layout.channels;
    channel->flags = flags & ~BASS_UNICODE;
    // As with the original, the stream's sample format follows the flags, not the file.
    channel->isFloat = (flags & BASS_SAMPLE_FLOAT) != 0;
    channel->fileIsFloat = layout.isFloat;
    channel->origres = layout.isFloat ? 32 : 16;
    channel->ctype = layout.isFloat ? BASS_CTYPE_STREAM_WAV_FLOAT : BASS_CTYPE_STREAM_WAV_PCM;
    channel->decode = (flags & BASS_STREAM_DECODE) != 0;
    channel->fileData.assign(bytes.begin() + static_cast<std::ptrdiff_t>(layout.dataOffset),
                             bytes.begin() + static_cast<std::ptrdiff_t>(layout.dataOffset + layout.dataBytes));
    channel->filename = filename;
    return addChannel(channel);
}

DWORD Engine::streamPutData(HSTREAM handle, const void* buffer, DWORD length)
{
    std::lock_guard lock(mutex_);
    const ChannelPtr channel = find(handle);
    if (!channel)
        return fail(BASS_ERROR_HANDLE, kFailure);
    if (channel->kind != ChannelKind::PushStream)
        return fail(BASS_ERROR_NOTAVAIL, kFailure);
    if (channel->pushEnded)
        return fail(BASS_ERROR_ENDED, kFailure);
    const DWORD bytes = length & ~BASS_STREAMPROC_END;
    if ((bytes > 0 && buffer == nullptr) || bytes % channel->bytesPerFrame() != 0)
        return fail(BASS_ERROR_ILLPARAM, kFailure);
    const std::size_t samples = bytes / channel->bytesPerSample();
    std::vector<float> converted(samples);
    if (samples > 0)
        nativeToFloat(buffer, channel->isFloat, samples, converted.data());
    channel->pushQueue.insert(channel->pushQueue.end(), converted.begin(), converted.end());
    if (length & BASS_STREAMPROC_END)
        channel->pushEnded = true;
    setError(BASS_OK);
    return static_cast<DWORD>((channel->pushQueue.size() + channel->playQueue.size() + channel->inDevice.size()) * channel->bytesPerSample());
}

BOOL Engine::streamFree(HSTREAM handle)
{
    std::lock_guard lock(mutex_);
    const ChannelPtr channel = find(handle);
    if (!channel || channel->kind == ChannelKind::Recording)
        return fail(BASS_ERROR_HANDLE, FALSE);
    removeChannel(channel);
    setError(BASS_OK);
    return TRUE;
}

// ---- channels -----------------------------------------------------------------------------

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

DWORD Engine::dataFromDecoder(const ChannelPtr& channel, void* buffer, DWORD length)
{
    const auto request = parseRequest(length, buffer);
    const bool fft = request->kind == DataRequest::Kind::Fft;
    const std::size_t sampleBytes = fft || !request->asFloat ? channel->bytesPerSample() : 4;
    const std::size_t wanted = fft ? request->fftSamples : request->bytes / (sampleBytes * channel->chans);
    std::vector<float> frames(wanted * channel->chans);
    if (channel->ended && wanted > 0)
        return fail(BASS_ERROR_ENDED, kFailure);
    const std::size_t got = pull(channel, frames.data(), wanted);
    if (got == 0 && channel->ended && wanted > 0)
        return fail(BASS_ERROR_ENDED, kFailure);
    setError(BASS_OK);
    if (fft) {
        computeSpectrum(frames.data(), got, channel->chans, request->fftSamples, static_cast<float*>(buffer));
        return static_cast<DWORD>(got * channel->bytesPerFrame());
    }
    floatToNative(frames.data(), got * channel->chans, request->asFloat || channel->isFloat, buffer);
    return static_cast<DWORD>(got * channel->chans * sampleBytes);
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

// ---- recording ----------------------------------------------------------------------------

void Engine::ensureRecordDevices()
{
    if (recordDevicesListed_)
        return;
    recordDevicesListed_ = true;
    bool haveDefault = false;
    if (options_.systemCapture) {
        const auto devices = options_.systemCapture->devices();
        for (std::size_t i = 0; i < devices.size(); ++i) {
            RecordDevice device;
            device.name = devices[i].name;
            device.driver = devices[i].driver;
            device.isDefault = devices[i].isDefault && !haveDefault;
            device.backendIndex = i;
            haveDefault = haveDefault || device.isDefault;
            recordDevices_.push_back(std::move(device));
        }
        if (!haveDefault && !recordDevices_.empty()) {
            recordDevices_.front().isDefault = true;
            haveDefault = true;
        }
    }
    for (const auto& [name, driver, kind] : {std::tuple{"Test signal: tones", "bassengine:tones", TestSignalKind::Tones},
                                              std::tuple{"Test signal: sweep", "bassengine:sweep", TestSignalKind::Sweep}}) {
        RecordDevice device;
        device.name = name;
        device.driver = driver;
        device.testSignal = true;
        device.signal = kind;
        device.isDefault = !haveDefault;
        haveDefault = true;
        recordDevices_.push_back(std::move(device));
    }
}

int Engine::currentRecordDevice() const
{
    if (threadRecordDevice.engineId == engineId_ && threadRecordDevice.device >= 0 &&
        static_cast<std::size_t>(threadRecordDevice.device) < recordDevices_.size() &&
        recordDevices_[static_cast<std::size_t>(threadRecordDevice.device)].initialised)
        return threadRecordDevice.device;
    return lastRecordDevice_;
}

BOOL Engine::recordGetDeviceInfo(DWORD device, BASS_DEVICEINFO* info)
{
    std::lock_guard lock(mutex_);
    ensureRecordDevices();
    if (device >= recordDevices_.size())
        return fail(BASS_ERROR_DEVICE, FALSE);
    if (info == nullptr)
        return fail(BASS_ERROR_ILLPARAM, FALSE);
    const RecordDevice& d = recordDevices_[device];
    info->name = d.name.c_str();
    info->driver = d.driver.c_str();
    info->flags = BASS_DEVICE_ENABLED | (d.isDefault ? BASS_DEVICE_DEFAULT : 0) | (d.initialised ? BASS_DEVICE_INIT : 0) |
                  (d.testSignal ? BASS_DEVICE_TYPE_LINE : BASS_DEVICE_TYPE_MICROPHONE);
    setError(BASS_OK);
    return TRUE;
}

BOOL Engine::recordInit(int device)
{
    std::lock_guard lock(mutex_);
    ensureRecordDevices();
    if (device == -1) {
        const auto it = std::find_if(recordDevices_.begin(), recordDevices_.end(), [](const RecordDevice& d) { return d.isDefault; });
        device = static_cast<int>(it - recordDevices_.begin());
    }
    if (device < 0 || static_cast<std::size_t>(device) >= recordDevices_.size())
        return fail(BASS_ERROR_DEVICE, FALSE);
    RecordDevice& d = recordDevices_[static_cast<std::size_t>(device)];
    if (d.initialised)
        return fail(BASS_ERROR_ALREADY, FALSE);
    d.initialised = true;
    threadRecordDevice = {engineId_, device};
    lastRecordDevice_ = device;
    setError(BASS_OK);
    return TRUE;
}

BOOL Engine::recordSetDevice(DWORD device)
{
    std::lock_guard lock(mutex_);
    ensureRecordDevices();
    if (device >= recordDevices_.size())
        return fail(BASS_ERROR_DEVICE, FALSE);
    if (!recordDevices_[device].initialised)
        return fail(BASS_ERROR_INIT, FALSE);
    threadRecordDevice = {engineId_, static_cast<int>(device)};
    setError(BASS_OK);
    return TRUE;
}

DWORD Engine::recordGetDevice()
{
    std::lock_guard lock(mutex_);
    const int device = currentRecordDevice();
    if (device < 0)
        return fail(BASS_ERROR_INIT, kFailure);
    setError(BASS_OK);
    return static_cast<DWORD>(device);
}

BOOL Engine::recordFree()
{
    std::vector<ChannelPtr> recordings;
    {
        std::lock_guard lock(mutex_);
        const int device = currentRecordDevice();
        if (device < 0)
            return fail(BASS_ERROR_INIT, FALSE);
        for (const auto& [handle, channel] : channels_)
            if (channel->kind == ChannelKind::Recording && channel->recordDevice == device)
                recordings.push_back(channel);
        for (const auto& channel : recordings)
            removeChannel(channel);
        recordDevices_[static_cast<std::size_t>(device)].initialised = false;
        if (lastRecordDevice_ == device) {
            lastRecordDevice_ = -1;
            for (std::size_t i = 0; i < recordDevices_.size(); ++i)
                if (recordDevices_[i].initialised)
                    lastRecordDevice_ = static_cast<int>(i);
        }
    }
    stopRecordings(recordings);
    setError(BASS_OK);
    return TRUE;
}

HRECORD Engine::recordStart(DWORD freq, DWORD chans, DWORD flags, RECORDPROC* proc, void* user)
{
    std::lock_guard lock(mutex_);
    const int device = currentRecordDevice();
    if (device < 0)
        return fail(BASS_ERROR_INIT, HRECORD{0});
    if (freq == 0)
        freq = 44100;
    if (chans == 0)
        chans = 2;
    if ((flags & BASS_SAMPLE_8BITS) || chans > kMaxChannels || freq < 1000 || freq > 384000)
        return fail(BASS_ERROR_FORMAT, HRECORD{0});
    const RecordDevice& d = recordDevices_[static_cast<std::size_t>(device)];
    std::unique_ptr<CaptureStream> stream;
    if (d.testSignal) {
        stream = std::make_unique<TestSignalCapture>(d.signal, freq, chans);
    } else {
        int error = BASS_ERROR_DEVICE;
        if (options_.systemCapture)
            stream = options_.systemCapture->open(d.backendIndex, freq, chans, error);
        if (!stream)
            return fail(error, HRECORD{0});
    }
    // The high word of the flags is the period between procedure calls, in milliseconds.
    DWORD periodMs = flags >> 16;
    periodMs = periodMs == 0 ? 100 : std::clamp<DWORD>(periodMs, 5, 1000);

    auto channel = std::make_shared<Channel>();
    channel->kind = ChannelKind::Recording;
    channel->ctype = BASS_CTYPE_RECORD;
    channel->freq = freq;
    channel->chans = chans;
    channel->isFloat = (flags & BASS_SAMPLE_FLOAT) != 0;
    channel->flags = flags & 0xFFFF & ~kRecordPause;
    channel->recordDevice = device;
    channel->state = (flags & kRecordPause) ? PlayState::Paused : PlayState::Playing;
    const HRECORD handle = addChannel(channel);

    auto worker = std::make_shared<RecordingWorker>();
    worker->handle = handle;
    worker->proc = proc;
    worker->user = user;
    worker->stream = std::move(stream);
    worker->chans = chans;
    worker->isFloat = channel->isFloat;
    worker->periodFrames = std::max<std::size_t>(1, std::size_t{freq} * periodMs / 1000);
    channel->worker = worker;
    worker->thread = std::thread([this, worker] { recordingLoop(worker); });
    setError(BASS_OK);
    return handle;
}

void Engine::recordingLoop(const std::shared_ptr<RecordingWorker>& worker)
{
    // The channel's data grows with every block that arrives (a few ms), so that readers see
    // the newest samples; the procedure gets one period at a time.
    std::vector<float> arrived(worker->periodFrames * worker->chans);
    std::vector<float> period(worker->periodFrames * worker->chans);
    std::vector<std::uint8_t> delivered;
    std::size_t have = 0;
    while (!worker->stop.load()) {
        const std::size_t n = worker->stream->read(arrived.data(), worker->periodFrames - have);
        if (n == 0)
            continue;
        {
            std::lock_guard lock(mutex_);
            const ChannelPtr channel = find(worker->handle);
            if (!channel || channel->worker != worker)
                return;
            if (channel->state != PlayState::Playing) {
                have = 0; // a paused recording drops what arrives
                continue;
            }
            channel->heard->append(arrived.data(), n);
            feedSplitters(*channel, arrived.data(), n);
        }
        std::copy_n(arrived.data(), n * worker->chans, period.data() + have * worker->chans);
        have += n;
        if (have < worker->periodFrames)
            continue;
        delivered.resize(have * worker->chans * (worker->isFloat ? 4 : 2));
        floatToNative(period.data(), have * worker->chans, worker->isFloat, delivered.data());
        have = 0;
        if (worker->proc != nullptr && !worker->stop.load() &&
            !worker->proc(worker->handle, delivered.data(), static_cast<DWORD>(delivered.size()), worker->user)) {
            std::lock_guard lock(mutex_);
            if (const ChannelPtr channel = find(worker->handle); channel && channel->worker == worker)
                channel->state = PlayState::Stopped;
            return;
        }
    }
}

void Engine::stopRecordings(const std::vector<ChannelPtr>& recordings)
{
    for (const auto& channel : recordings) {
        const auto worker = channel->worker;
        if (!worker)
            continue;
        worker->stop = true;
        if (!worker->thread.joinable())
            continue;
        // A recording procedure that stops its own recording cannot wait for itself.
        if (worker->thread.get_id() == std::this_thread::get_id())
            worker->thread.detach();
        else
            worker->thread.join();
    }
}

// ---- mixer and splitter -------------------------------------------------------------------

HSTREAM Engine::mixerStreamCreate(DWORD freq, DWORD chans, DWORD flags)
{
    std::lock_guard lock(mutex_);
    if (!initialised_)
        return fail(BASS_ERROR_INIT, HSTREAM{0});
    if (flags & BASS_SAMPLE_8BITS)
        return fail(BASS_ERROR_FORMAT, HSTREAM{0});
    if (chans < 1 || chans > kMaxChannels)
        return fail(BASS_ERROR_ILLPARAM, HSTREAM{0});
    if (freq < 1 || freq > 384000)
        return fail(BASS_ERROR_FREQ, HSTREAM{0});
    if ((flags & BASS_STREAM_DECODE) && (flags & BASS_STREAM_AUTOFREE))
        return fail(BASS_ERROR_NOTAVAIL, HSTREAM{0});
    auto channel = std::make_shared<Channel>();
    channel->kind = ChannelKind::Mixer;
    channel->ctype = BASS_CTYPE_STREAM_MIXER;
    channel->freq = freq;
    channel->chans = chans;
    channel->flags = flags;
    channel->isFloat = (flags & BASS_SAMPLE_FLOAT) != 0;
    channel->decode = (flags & BASS_STREAM_DECODE) != 0;
    return addChannel(channel);
}

BOOL Engine::mixerStreamAddChannel(HSTREAM mixerHandle, DWORD handle, DWORD flags)
{
    std::lock_guard lock(mutex_);
    const ChannelPtr mixer = find(mixerHandle);
    const ChannelPtr source = find(handle);
    if (!mixer || mixer->kind != ChannelKind::Mixer || !source || source == mixer)
        return fail(BASS_ERROR_HANDLE, FALSE);
    if (!source->decode || source->kind == ChannelKind::Recording)
        return fail(BASS_ERROR_DECODE, FALSE);
    if (source->mixer != 0)
        return fail(BASS_ERROR_ALREADY, FALSE);
    source->mixer = mixerHandle;
    source->mixerLatency = 0.0f;
    if (flags & BASS_MIXER_CHAN_BUFFER)
        source->mixHistory = std::make_unique<SampleHistory>(source->chans, historyFramesFor(mixer->freq));
    mixer->sources.push_back(handle);
    setError(BASS_OK);
    return TRUE;
}

BOOL Engine::mixerChannelRemove(DWORD handle)
{
    std::lock_guard lock(mutex_);
    const ChannelPtr source = find(handle);
    if (!source || source->mixer == 0)
        return fail(BASS_ERROR_HANDLE, FALSE);
    if (auto mixer = find(source->mixer))
        std::erase(mixer->sources, handle);
    source->mixer = 0;
    source->mixHistory.reset();
    setError(BASS_OK);
    return TRUE;
}

HSTREAM Engine::mixerChannelGetMixer(DWORD handle)
{
    std::lock_guard lock(mutex_);
    const ChannelPtr source = find(handle);
    if (!source || source->mixer == 0)
        return fail(BASS_ERROR_HANDLE, HSTREAM{0});
    setError(BASS_OK);
    return source->mixer;
}

DWORD Engine::mixerChannelGetData(DWORD handle, void* buffer, DWORD length)
{
    std::lock_guard lock(mutex_);
    const ChannelPtr source = find(handle);
    if (!source || source->mixer == 0)
        return fail(BASS_ERROR_HANDLE, kFailure);
    const ChannelPtr mixer = find(source->mixer);
    if (!source->mixHistory || !mixer)
        return fail(BASS_ERROR_NOTAVAIL, kFailure);
    const auto request = parseRequest(length, buffer);
    if (!request)
        return fail(BASS_ERROR_ILLPARAM, kFailure);
    if (request->kind == DataRequest::Kind::Available) {
        setError(BASS_OK);
        return static_cast<DWORD>(source->mixHistory->size() * source->bytesPerFrame());
    }
    // Latency: the source's own setting, else the mixer's, else what a playing mixer holds in
    // its playback buffer (so that the data matches what is being heard).
    double latency = source->mixerLatency > 0.0f ? source->mixerLatency : mixer->mixerLatency;
    std::size_t skip = static_cast<std::size_t>(latency * mixer->freq);
    if (latency <= 0.0 && !mixer->decode)
        skip = mixer->framesNotHeard();
    return dataFromHistory(*source, *source->mixHistory, skip, buffer, length);
}

HSTREAM Engine::splitStreamCreate(DWORD handle, DWORD flags, const int* chanmap)
{
    std::lock_guard lock(mutex_);
    if (!initialised_)
        return fail(BASS_ERROR_INIT, HSTREAM{0});
    const ChannelPtr source = find(handle);
    if (!source)
        return fail(BASS_ERROR_HANDLE, HSTREAM{0});
    if (!source->decode && source->kind != ChannelKind::Recording)
        return fail(BASS_ERROR_DECODE, HSTREAM{0});
    if ((flags & BASS_STREAM_DECODE) && (flags & BASS_STREAM_AUTOFREE))
        return fail(BASS_ERROR_NOTAVAIL, HSTREAM{0});
    std::vector<int> map;
    if (chanmap != nullptr) {
        for (std::size_t i = 0; chanmap[i] != -1; ++i) {
            if (chanmap[i] < 0 || static_cast<DWORD>(chanmap[i]) >= source->chans || i >= kMaxChannels)
                return fail(BASS_ERROR_ILLPARAM, HSTREAM{0});
            map.push_back(chanmap[i]);
        }
        if (map.empty())
            return fail(BASS_ERROR_ILLPARAM, HSTREAM{0});
    }
    if (!source->splitBuffer) {
        source->splitBuffer = std::make_unique<SplitBuffer>();
        source->splitBuffer->channels = source->chans;
    }
    auto channel = std::make_shared<Channel>();
    channel->kind = ChannelKind::Splitter;
    channel->ctype = BASS_CTYPE_STREAM_SPLIT;
    channel->freq = source->freq;
    channel->chans = map.empty() ? source->chans : static_cast<DWORD>(map.size());
    channel->chanmap = std::move(map);
    channel->isFloat = source->isFloat;
    channel->flags = (flags & ~BASS_SAMPLE_FLOAT) | (source->isFloat ? BASS_SAMPLE_FLOAT : 0);
    channel->decode = (flags & BASS_STREAM_DECODE) != 0;
    channel->splitSource = handle;
    channel->splitSlave = (flags & BASS_SPLIT_SLAVE) != 0;
    channel->splitPos = source->splitBuffer->endFrame();
    const HSTREAM splitter = addChannel(channel);
    source->splitBuffer->readers.push_back(splitter);
    return splitter;
}

DWORD Engine::splitStreamGetSource(DWORD handle)
{
    std::lock_guard lock(mutex_);
    const ChannelPtr channel = find(handle);
    if (!channel || channel->kind != ChannelKind::Splitter)
        return fail(BASS_ERROR_HANDLE, DWORD{0});
    setError(BASS_OK);
    return channel->splitSource;
}

DWORD Engine::splitStreamGetAvailable(DWORD handle)
{
    std::lock_guard lock(mutex_);
    const ChannelPtr channel = find(handle);
    if (!channel)
        return fail(BASS_ERROR_HANDLE, kFailure);
    if (channel->kind == ChannelKind::Splitter) {
        const ChannelPtr source = find(channel->splitSource);
        setError(BASS_OK);
        if (!source || !source->splitBuffer)
            return 0;
        const std::uint64_t from = std::max(channel->splitPos, source->splitBuffer->firstFrame);
        return static_cast<DWORD>((source->splitBuffer->endFrame() - from) * channel->bytesPerFrame());
    }
    if (channel->splitBuffer) {
        // On a source: how much its splitter buffer holds.
        setError(BASS_OK);
        return static_cast<DWORD>(channel->splitBuffer->samples.size() * channel->bytesPerSample());
    }
    return fail(BASS_ERROR_HANDLE, kFailure);
}

} // namespace bassengine
