#pragma once
// Simulated WASAPI output devices behind basswasapi.dll. A started device asks its procedure
// for data on a thread of its own and plays it in real time: it keeps a buffer of the length
// given at initialisation topped up and consumes it by the steady clock, like a sound card,
// so the amount buffered and the data being heard can be read at any moment.
//
// The current device is per thread. A thread that has chosen none uses the device that was
// initialised last (by any thread). Errors go through the caller-supplied error setter, the
// BASS error code of bass.dll in the DLL.
#include "bassengine/basswasapi.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bassengine {

class SampleHistory;

class WasapiOutputs {
public:
    using ErrorSetter = void (*)(int);

    explicit WasapiOutputs(ErrorSetter setError);
    ~WasapiOutputs();
    WasapiOutputs(const WasapiOutputs&) = delete;
    WasapiOutputs& operator=(const WasapiOutputs&) = delete;

    BOOL getDeviceInfo(DWORD device, BASS_WASAPI_DEVICEINFO* info);
    BOOL init(int device, DWORD freq, DWORD chans, DWORD flags, float buffer, float period, WASAPIPROC* proc, void* user);
    BOOL free();
    BOOL start();
    BOOL stop(BOOL reset);
    BOOL isStarted();
    DWORD getDevice();
    BOOL setDevice(DWORD device);
    BOOL getInfo(BASS_WASAPI_INFO* info);
    DWORD getData(void* buffer, DWORD length);
    BOOL lock(BOOL lock);

    // Plays `seconds` on a started device and tops its buffer up; the device thread calls it,
    // tests may call it directly on a device initialised without the thread.
    void advance(DWORD device, double seconds);

    // For tests: no device threads; time moves only through advance().
    void setManualClock(bool manual) { manualClock_ = manual; }

private:
    struct Device;

    Device* current(int& index);
    void deviceLoop(Device& device);
    void stopThread(Device& device);

    ErrorSetter setError_;
    std::vector<std::unique_ptr<Device>> devices_;
    std::mutex mutex_;
    int lastInitialised_ = -1;
    bool manualClock_ = false;
    const std::uint64_t id_;
};

} // namespace bassengine
