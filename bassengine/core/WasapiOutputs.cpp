#include "WasapiOutputs.h"

#include "SampleHistory.h"
#include "FftMagnitudes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>

namespace bassengine {

namespace {

constexpr DWORD kFailure = 0xFFFFFFFFu;
constexpr std::size_t kMinHistoryFrames = 65536;
std::atomic<std::uint64_t> nextOutputsId{1};

struct ThreadDevice {
    std::uint64_t ownerId = 0;
    int device = -1;
};
thread_local ThreadDevice threadDevice;

struct DeviceDescription {
    const char* name;
    const char* id;
    DWORD type;
    bool isDefault;
};
constexpr DeviceDescription kDevices[] = {
    {"Simulated speakers", "bassengine:speakers", BASS_WASAPI_TYPE_SPEAKERS, true},
    {"Simulated headphones", "bassengine:headphones", BASS_WASAPI_TYPE_HEADPHONES, false},
};
constexpr DWORD kMixFreq = 48000;
constexpr DWORD kMixChans = 2;
constexpr float kMinPeriod = 0.003f;
constexpr float kDefaultPeriod = 0.01f;

} // namespace

struct WasapiOutputs::Device {
    bool initialised = false;
    bool started = false;
    DWORD initFlags = 0;
    DWORD freq = kMixFreq;
    DWORD chans = kMixChans;
    std::size_t bufferFrames = 0;
    WASAPIPROC* proc = nullptr;
    void* user = nullptr;
    std::vector<float> queue; // frames handed over by the procedure, not yet played
    std::unique_ptr<SampleHistory> heard;
    double carry = 0.0;
    // Held while the procedure runs; BASS_WASAPI_Lock takes it from the host's side.
    std::recursive_mutex procLock;
    std::thread thread;
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool stopThread = false;
};

WasapiOutputs::WasapiOutputs(ErrorSetter setError) : setError_(setError), id_(nextOutputsId++)
{
    for (std::size_t i = 0; i < std::size(kDevices); ++i)
        devices_.push_back(std::make_unique<Device>());
}

WasapiOutputs::~WasapiOutputs()
{
    for (auto& device : devices_)
        stopThread(*device);
}

WasapiOutputs::Device* WasapiOutputs::current(int& index)
{
    index = threadDevice.ownerId == id_ ? threadDevice.device : -1;
    if (index < 0 || !devices_[static_cast<std::size_t>(index)]->initialised)
        index = lastInitialised_;
    if (index < 0 || !devices_[static_cast<std::size_t>(index)]->initialised)
        return nullptr;
    return devices_[static_cast<std::size_t>(index)].get();
}

BOOL WasapiOutputs::getDeviceInfo(DWORD device, BASS_WASAPI_DEVICEINFO* info)
{
    std::lock_guard lock(mutex_);
    if (device >= devices_.size())
        return setError_(BASS_ERROR_DEVICE), FALSE;
    if (info == nullptr)
        return setError_(BASS_ERROR_ILLPARAM), FALSE;
    const DeviceDescription& d = kDevices[device];
    info->name = d.name;
    info->id = d.id;
    info->type = d.type;
    info->flags = BASS_DEVICE_ENABLED | (d.isDefault ? BASS_DEVICE_DEFAULT : 0) | (devices_[device]->initialised ? BASS_DEVICE_INIT : 0);
    info->minperiod = kMinPeriod;
    info->defperiod = kDefaultPeriod;
    info->mixfreq = kMixFreq;
    info->mixchans = kMixChans;
    setError_(BASS_OK);
    return TRUE;
}

BOOL WasapiOutputs::init(int device, DWORD freq, DWORD chans, DWORD flags, float buffer, float period, WASAPIPROC* proc, void* user)
{
    std::lock_guard lock(mutex_);
    if (device == -1)
        device = 0; // the default output
    if (device < 0 || static_cast<std::size_t>(device) >= devices_.size())
        return setError_(BASS_ERROR_DEVICE), FALSE;
    Device& d = *devices_[static_cast<std::size_t>(device)];
    if (d.initialised)
        return setError_(BASS_ERROR_ALREADY), FALSE;
    // Only a procedure feeds a simulated device: no push mode, no BASS output.
    if (proc == WASAPIPROC_PUSH || proc == WASAPIPROC_BASS)
        return setError_(BASS_ERROR_NOTAVAIL), FALSE;
    if (chans > 8 || (freq != 0 && (freq < 8000 || freq > 384000)) || !std::isfinite(buffer) || !std::isfinite(period) || buffer < 0 || period < 0)
        return setError_(BASS_ERROR_FORMAT), FALSE;
    d.initialised = true;
    d.started = false;
    d.initFlags = flags;
    d.freq = freq == 0 ? kMixFreq : freq;
    d.chans = chans == 0 ? kMixChans : chans;
    const double seconds = buffer == 0.0f ? 2 * kDefaultPeriod : std::max(buffer, 2 * kMinPeriod);
    d.bufferFrames = static_cast<std::size_t>(seconds * d.freq);
    d.proc = proc;
    d.user = user;
    d.queue.clear();
    d.heard = std::make_unique<SampleHistory>(d.chans, std::max<std::size_t>(kMinHistoryFrames, std::size_t{d.freq} * 2));
    d.carry = 0.0;
    threadDevice = {id_, device};
    lastInitialised_ = device;
    setError_(BASS_OK);
    return TRUE;
}

void WasapiOutputs::stopThread(Device& device)
{
    if (!device.thread.joinable())
        return;
    {
        std::lock_guard lock(device.wakeMutex);
        device.stopThread = true;
    }
    device.wake.notify_all();
    if (device.thread.get_id() == std::this_thread::get_id())
        device.thread.detach();
    else
        device.thread.join();
}

BOOL WasapiOutputs::free()
{
    Device* d;
    {
        std::lock_guard lock(mutex_);
        int index;
        d = current(index);
        if (!d)
            return setError_(BASS_ERROR_INIT), FALSE;
        d->started = false;
        d->initialised = false;
        if (lastInitialised_ == index) {
            lastInitialised_ = -1;
            for (std::size_t i = 0; i < devices_.size(); ++i)
                if (devices_[i]->initialised)
                    lastInitialised_ = static_cast<int>(i);
        }
    }
    stopThread(*d);
    setError_(BASS_OK);
    return TRUE;
}

BOOL WasapiOutputs::start()
{
    std::lock_guard lock(mutex_);
    int index;
    Device* d = current(index);
    if (!d)
        return setError_(BASS_ERROR_INIT), FALSE;
    if (!d->started) {
        d->started = true;
        if (!manualClock_ && !d->thread.joinable()) {
            d->stopThread = false;
            d->thread = std::thread([this, d] { deviceLoop(*d); });
        }
    }
    setError_(BASS_OK);
    return TRUE;
}

BOOL WasapiOutputs::stop(BOOL reset)
{
    Device* d;
    {
        std::lock_guard lock(mutex_);
        int index;
        d = current(index);
        if (!d)
            return setError_(BASS_ERROR_INIT), FALSE;
        d->started = false;
        if (reset)
            d->queue.clear();
    }
    stopThread(*d);
    setError_(BASS_OK);
    return TRUE;
}

BOOL WasapiOutputs::isStarted()
{
    std::lock_guard lock(mutex_);
    int index;
    Device* d = current(index);
    setError_(d ? BASS_OK : BASS_ERROR_INIT);
    return d && d->started ? TRUE : FALSE;
}

DWORD WasapiOutputs::getDevice()
{
    std::lock_guard lock(mutex_);
    int index;
    if (!current(index))
        return setError_(BASS_ERROR_INIT), kFailure;
    setError_(BASS_OK);
    return static_cast<DWORD>(index);
}

BOOL WasapiOutputs::setDevice(DWORD device)
{
    std::lock_guard lock(mutex_);
    if (device >= devices_.size())
        return setError_(BASS_ERROR_DEVICE), FALSE;
    if (!devices_[device]->initialised)
        return setError_(BASS_ERROR_INIT), FALSE;
    threadDevice = {id_, static_cast<int>(device)};
    setError_(BASS_OK);
    return TRUE;
}

BOOL WasapiOutputs::getInfo(BASS_WASAPI_INFO* info)
{
    std::lock_guard lock(mutex_);
    int index;
    Device* d = current(index);
    if (!d)
        return setError_(BASS_ERROR_INIT), FALSE;
    if (info == nullptr)
        return setError_(BASS_ERROR_ILLPARAM), FALSE;
    info->initflags = d->initFlags;
    info->freq = d->freq;
    info->chans = d->chans;
    info->format = BASS_WASAPI_FORMAT_FLOAT;
    info->buflen = static_cast<DWORD>(d->bufferFrames * d->chans * sizeof(float));
    info->volmax = 0.0f;
    info->volmin = -60.0f;
    info->volstep = 0.5f;
    setError_(BASS_OK);
    return TRUE;
}

DWORD WasapiOutputs::getData(void* buffer, DWORD length)
{
    std::lock_guard lock(mutex_);
    int index;
    Device* d = current(index);
    if (!d)
        return setError_(BASS_ERROR_INIT), kFailure;
    if (length == BASS_DATA_AVAILABLE) {
        setError_(BASS_OK);
        return static_cast<DWORD>(d->queue.size() * sizeof(float));
    }
    // Page BASS_WASAPI_Init: sample and FFT data need double buffering (BASS_WASAPI_BUFFER);
    // without it BASS_ERROR_NOTAVAIL. The data is always 32-bit float at the device's own rate
    // and channel count (page BASS_WASAPI_INFO).
    if ((d->initFlags & BASS_WASAPI_BUFFER) == 0)
        return setError_(BASS_ERROR_NOTAVAIL), kFailure;
    if (buffer == nullptr)
        return setError_(BASS_ERROR_ILLPARAM), kFailure;
    if (length & 0x80000000u) {
        const auto samples = fftSamplesForFlag(length);
        if (!samples)
            return setError_(BASS_ERROR_ILLPARAM), kFailure;
        thread_local std::vector<float> frames; // see Engine::dataFromHistory
        frames.resize(*samples * d->chans);
        const std::size_t got = d->heard->copyNewest(frames.data(), *samples);
        computeSpectrum(frames.data(), got, d->chans, *samples, static_cast<float*>(buffer), length & kFftOptionMask);
        setError_(BASS_OK);
        return static_cast<DWORD>(got * d->chans * sizeof(float));
    }
    if ((length & 0x70000000u) != 0 && (length & 0x70000000u) != BASS_DATA_FLOAT)
        return setError_(BASS_ERROR_ILLPARAM), kFailure;
    const std::size_t frames = (length & 0x0FFFFFFFu) / (d->chans * sizeof(float));
    const std::size_t got = d->heard->copyNewest(static_cast<float*>(buffer), frames);
    setError_(BASS_OK);
    return static_cast<DWORD>(got * d->chans * sizeof(float));
}

BOOL WasapiOutputs::lock(BOOL lockIt)
{
    Device* d;
    {
        std::lock_guard lock(mutex_);
        int index;
        d = current(index);
        if (!d)
            return setError_(BASS_ERROR_INIT), FALSE;
    }
    // Per thread, like a critical section: an unlock without a lock is refused.
    thread_local std::vector<Device*> held;
    if (lockIt) {
        d->procLock.lock();
        held.push_back(d);
    } else {
        const auto it = std::find(held.rbegin(), held.rend(), d);
        if (it == held.rend())
            return setError_(BASS_ERROR_NOTAVAIL), FALSE;
        held.erase(std::next(it).base());
        d->procLock.unlock();
    }
    setError_(BASS_OK);
    return TRUE;
}

void WasapiOutputs::advance(DWORD index, double seconds)
{
    Device* d;
    std::size_t need;
    WASAPIPROC* proc;
    void* user;
    {
        std::lock_guard lock(mutex_);
        if (index >= devices_.size())
            return;
        d = devices_[index].get();
        if (!d->initialised || !d->started)
            return;
        // Play: what the clock says has been heard moves from the buffer to the history.
        const double due = d->carry + seconds * d->freq;
        const auto frames = static_cast<std::size_t>(due);
        d->carry = due - static_cast<double>(frames);
        const std::size_t queued = d->queue.size() / d->chans;
        const std::size_t played = std::min(frames, queued);
        d->heard->append(d->queue.data(), played);
        d->queue.erase(d->queue.begin(), d->queue.begin() + static_cast<std::ptrdiff_t>(played * d->chans));
        if (played < frames) {
            // An underrun plays silence.
            std::vector<float> silence((frames - played) * d->chans, 0.0f);
            d->heard->append(silence.data(), frames - played);
        }
        need = d->bufferFrames - std::min<std::size_t>(d->bufferFrames, d->queue.size() / d->chans);
        proc = d->proc;
        user = d->user;
    }
    if (need == 0)
        return;
    // Top the buffer up outside the device table's lock: the procedure calls into bass.dll.
    std::vector<float> block(need * d->chans, 0.0f);
    {
        std::lock_guard procLock(d->procLock);
        const DWORD bytes = static_cast<DWORD>(block.size() * sizeof(float));
        // A short answer leaves silence in the rest, as the device keeps playing regardless.
        proc(block.data(), bytes, user);
    }
    std::lock_guard lock(mutex_);
    if (d->initialised && d->started)
        d->queue.insert(d->queue.end(), block.begin(), block.end());
}

void WasapiOutputs::deviceLoop(Device& device)
{
    using namespace std::chrono;
    DWORD number = 0;
    for (std::size_t i = 0; i < devices_.size(); ++i)
        if (devices_[i].get() == &device)
            number = static_cast<DWORD>(i);
    auto last = steady_clock::now();
    advance(number, 0.0);
    for (;;) {
        {
            std::unique_lock lock(device.wakeMutex);
            if (device.wake.wait_for(lock, milliseconds(5), [&device] { return device.stopThread; }))
                return;
        }
        const auto now = steady_clock::now();
        advance(number, duration<double>(now - last).count());
        last = now;
    }
}

} // namespace bassengine
