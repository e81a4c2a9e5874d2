// Record devices and recordings (BASS_RecordGetDeviceInfo, Init, SetDevice, GetDevice, Free,
// Start) and the data a recording holds.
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

// The record device a thread has chosen, tagged with the engine it belongs to.
struct ThreadRecordDevice {
    std::uint64_t engineId = 0;
    int device = -1;
};
thread_local ThreadRecordDevice threadRecordDevice;

} // namespace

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
            device.freq = devices[i].freq;
            device.chans = devices[i].chans;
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
    const RecordDevice& d = recordDevices_[static_cast<std::size_t>(device)];
    // 0 Hz / 0 channels: the device's current format (page BASS_RecordStart); the test signals'
    // is 44100 Hz stereo, a waveIn device's its channel count at 44100 Hz.
    if (freq == 0)
        freq = d.freq;
    if (chans == 0)
        chans = d.chans;
    if (((flags & BASS_SAMPLE_8BITS) && (flags & BASS_SAMPLE_FLOAT)) || chans > kMaxChannels || freq < 1000 || freq > 384000)
        return fail(BASS_ERROR_FORMAT, HRECORD{0});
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
    channel->is8bit = (flags & BASS_SAMPLE_8BITS) != 0;
    channel->flags = flags & 0xFFFF & ~kRecordPause;
    channel->recordProc = proc != nullptr;
    channel->recordBufferFrames = std::max<std::size_t>(1, framesFor(config_.recBufferMs, freq));
    channel->recordDevice = device;
    channel->state = (flags & kRecordPause) ? PlayState::Paused : PlayState::Playing;
    const HRECORD handle = addChannel(channel);
    // With a procedure, the recording keeps its most recent BASS_CONFIG_REC_BUFFER for
    // BASS_ChannelGetData (which removes nothing then).
    channel->heard = std::make_unique<SampleHistory>(chans, channel->recordBufferFrames);

    auto worker = std::make_shared<RecordingWorker>();
    worker->handle = handle;
    worker->proc = proc;
    worker->user = user;
    worker->stream = std::move(stream);
    worker->chans = chans;
    worker->sampleBytes = channel->bytesPerSample();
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
            if (channel->recordProc) {
                channel->heard->append(arrived.data(), n);
            } else {
                // The recording buffer: read oldest first; when full, the oldest is lost.
                channel->recordBuffer.insert(channel->recordBuffer.end(), arrived.data(), arrived.data() + n * worker->chans);
                const std::size_t limit = channel->recordBufferFrames * worker->chans;
                if (channel->recordBuffer.size() > limit)
                    channel->recordBuffer.erase(channel->recordBuffer.begin(),
                                                channel->recordBuffer.begin() + static_cast<std::ptrdiff_t>(channel->recordBuffer.size() - limit));
            }
            feedSplitters(*channel, arrived.data(), n);
        }
        std::copy_n(arrived.data(), n * worker->chans, period.data() + have * worker->chans);
        have += n;
        if (have < worker->periodFrames)
            continue;
        delivered.resize(have * worker->chans * worker->sampleBytes);
        floatToNative(period.data(), have * worker->chans, worker->sampleBytes, delivered.data());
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

DWORD Engine::dataFromRecording(Channel& channel, void* buffer, DWORD length)
{
    const auto request = parseRequest(length, buffer, true);
    if (channel.recordProc) {
        // With a RECORDPROC, BASS_DATA_NOREMOVE is automatic (page BASS_ChannelGetData): the
        // data is the procedure's. Which data the manual does not say; ours: the most recent,
        // from the last BASS_CONFIG_REC_BUFFER recorded. Available: what of that is held, what a
        // read can return.
        if (request->kind == DataRequest::Kind::Available) {
            setError(BASS_OK);
            return static_cast<DWORD>(channel.heard->size() * channel.bytesPerFrame());
        }
        if (request->kind == DataRequest::Kind::Raw && buffer == nullptr) {
            setError(BASS_OK); // nothing to discard: nothing is removed
            return 0;
        }
        return dataFromHistory(channel, *channel.heard, 0, buffer, length);
    }
    // Without one (pages BASS_RecordStart, BASS_ChannelGetData): the recording buffer is read
    // oldest first and each read removes what it returned, unless BASS_DATA_NOREMOVE; a NULL
    // buffer discards the amount asked for.
    const std::size_t held = channel.recordBuffer.size() / channel.chans;
    if (request->kind == DataRequest::Kind::Available) {
        setError(BASS_OK);
        return static_cast<DWORD>(held * channel.bytesPerFrame());
    }
    thread_local std::vector<float> frames;
    const std::size_t wanted = request->kind == DataRequest::Kind::Fft ? request->fftSamples : rawFramesWanted(channel, *request);
    const std::size_t got = std::min(wanted, held);
    frames.resize(std::max(wanted, got) * channel.chans);
    std::copy_n(channel.recordBuffer.begin(), got * channel.chans, frames.begin());
    if (!request->noRemove)
        channel.recordBuffer.erase(channel.recordBuffer.begin(), channel.recordBuffer.begin() + static_cast<std::ptrdiff_t>(got * channel.chans));
    setError(BASS_OK);
    return deliverData(channel, *request, frames.data(), got, buffer);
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

} // namespace bassengine
