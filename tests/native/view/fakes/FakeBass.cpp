#include "FakeBass.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

namespace ondavix::fakes {
namespace {

std::mutex scenarioMutex;
BassScenario scenario;
std::vector<std::string> calls;
// Reset starts a new generation; a thread's device chosen in an older one counts as never set.
unsigned generation = 0;

struct ThreadDevice {
    unsigned generation = ~0u;
    BassDword device = 0;
};
thread_local ThreadDevice threadDevice;

std::string Hex(BassDword value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Call bodies run under the scenario lock.
void Log(std::string call) {
    const std::string& name = scenario.throwIn;
    const bool named = !name.empty() && call.rfind(name, 0) == 0 && call.size() > name.size() &&
                       (call[name.size()] == '(' || call[name.size()] == '@');
    if (named) {
        calls.push_back(call + " throws");
        throw std::runtime_error(scenario.throwIn + " failed");
    }
    calls.push_back(std::move(call));
}

BassDword Current() { return threadDevice.generation == generation ? threadDevice.device : scenario.startDevice; }

BassDword Next(std::deque<BassDword>& results, BassDword fallback) {
    if (results.empty()) return fallback;
    const BassDword r = results.front();
    results.pop_front();
    return r;
}

// An FFT flag asks for 128 << n values.
void Fill(void* buffer, BassDword flag, BassDword result) {
    if (!buffer || result == kBassFailure) return;
    const std::size_t count = std::size_t{128} << (flag & 7u);
    auto* values = static_cast<float*>(buffer);
    for (std::size_t i = 0; i < count; ++i) values[i] = scenario.fill;
}

BassBool BASS_CALL ChannelGetInfo(BassDword handle, BassChannelInfo* info) {
    std::lock_guard lock(scenarioMutex);
    Log("ChannelGetInfo(" + std::to_string(handle) + ")");
    if (handle == 0) return 0;
    *info = scenario.channelInfo;
    return 1;
}

BassDword BASS_CALL ChannelIsActive(BassDword handle) {
    std::lock_guard lock(scenarioMutex);
    Log("ChannelIsActive(" + std::to_string(handle) + ")");
    return handle == 0 ? 0 : scenario.activeState;
}

BassDword BASS_CALL ChannelGetData(BassDword handle, void* buffer, BassDword length) {
    std::lock_guard lock(scenarioMutex);
    Log("ChannelGetData(" + std::to_string(handle) + "," + (buffer ? "buf," + Hex(length) : "nil," + std::to_string(length)) + ")");
    if (!buffer) return scenario.available;
    const BassDword r = Next(scenario.channelData, scenario.channelDataDefault);
    Fill(buffer, length, r);
    return r;
}

std::int32_t BASS_CALL ErrorGetCode() { return 0; }

BassBool BASS_CALL ChannelSetAttribute(BassDword handle, BassDword attrib, float value) {
    std::lock_guard lock(scenarioMutex);
    Log("ChannelSetAttribute(" + std::to_string(handle) + "," + Hex(attrib) + "," + Number(value) + ")");
    return 1;
}

BassBool BASS_CALL ChannelGetAttribute(BassDword handle, BassDword attrib, float* value) {
    std::lock_guard lock(scenarioMutex);
    Log("ChannelGetAttribute(" + std::to_string(handle) + "," + Hex(attrib) + ")");
    if (handle != scenario.mixer || attrib != kBassAttribMixerLatency || !scenario.mixerHasLatency) return 0;
    *value = scenario.mixerLatency;
    return 1;
}

double BASS_CALL ChannelBytes2Seconds(BassDword handle, std::uint64_t pos) {
    std::lock_guard lock(scenarioMutex);
    Log("ChannelBytes2Seconds(" + std::to_string(handle) + "," + std::to_string(pos) + ")");
    return scenario.bytesToSeconds;
}

BassDword BASS_CALL MixerChannelGetData(BassDword handle, void* buffer, BassDword length) {
    std::lock_guard lock(scenarioMutex);
    Log("Mixer_ChannelGetData(" + std::to_string(handle) + ",buf," + Hex(length) + ")");
    const BassDword r = Next(scenario.mixerData, scenario.mixerDataDefault);
    Fill(buffer, length, r);
    return r;
}

BassDword BASS_CALL MixerChannelGetMixer(BassDword handle) {
    std::lock_guard lock(scenarioMutex);
    Log("Mixer_ChannelGetMixer(" + std::to_string(handle) + ")");
    return scenario.mixer;
}

BassDword BASS_CALL SplitStreamGetSource(BassDword handle) {
    std::lock_guard lock(scenarioMutex);
    Log("Split_StreamGetSource(" + std::to_string(handle) + ")");
    return scenario.splitSource;
}

BassDword BASS_CALL SplitStreamGetAvailable(BassDword handle) {
    std::lock_guard lock(scenarioMutex);
    Log("Split_StreamGetAvailable(" + std::to_string(handle) + ")");
    return scenario.splitAvailable;
}

BassDword BASS_CALL WasapiGetDevice() {
    std::lock_guard lock(scenarioMutex);
    Log("WASAPI_GetDevice()");
    return Current();
}

BassBool BASS_CALL WasapiSetDevice(BassDword device) {
    std::lock_guard lock(scenarioMutex);
    Log("WASAPI_SetDevice(" + std::to_string(device) + ")");
    if (scenario.unusableDevices.contains(device)) return 0;
    threadDevice = {generation, device};
    return 1;
}

BassBool BASS_CALL WasapiGetDeviceInfo(BassDword device, BassWasapiDeviceInfo*) {
    std::lock_guard lock(scenarioMutex);
    Log("WASAPI_GetDeviceInfo(" + std::to_string(device) + ")");
    return 0;
}

BassBool BASS_CALL WasapiGetInfo(BassWasapiInfo* info) {
    std::lock_guard lock(scenarioMutex);
    Log("WASAPI_GetInfo@" + std::to_string(Current()) + "()");
    *info = scenario.wasapiInfo;
    return 1;
}

BassDword BASS_CALL WasapiGetData(void* buffer, BassDword length) {
    std::lock_guard lock(scenarioMutex);
    Log("WASAPI_GetData@" + std::to_string(Current()) + "(" +
        (buffer ? "buf," + Hex(length) : "nil," + std::to_string(length)) + ")");
    if (!buffer) return scenario.wasapiAvailable;
    Fill(buffer, length, scenario.wasapiData);
    return scenario.wasapiData;
}

BassBool BASS_CALL WasapiLock(BassBool) { return 1; }

} // namespace

BassScenario& Bass() { return scenario; }
std::mutex& BassScenarioLock() { return scenarioMutex; }

void ResetBassScenario() {
    std::lock_guard lock(scenarioMutex);
    scenario = BassScenario{};
    calls.clear();
    ++generation;
}

std::vector<std::string> BassCalls() {
    std::lock_guard lock(scenarioMutex);
    return calls;
}

void ForgetBassCalls() {
    std::lock_guard lock(scenarioMutex);
    calls.clear();
}

BassDword CurrentWasapiDevice() {
    std::lock_guard lock(scenarioMutex);
    return Current();
}

BassApi FakeBassApi(bool bass, bool mix, bool wasapi) {
    BassApi api;
    if (bass) {
        api.BASSLoaded = true;
        api.BASS_ChannelGetInfo = ChannelGetInfo;
        api.BASS_ChannelIsActive = ChannelIsActive;
        api.BASS_ChannelGetData = ChannelGetData;
        api.BASS_ErrorGetCode = ErrorGetCode;
        api.BASS_ChannelSetAttribute = ChannelSetAttribute;
        api.BASS_ChannelGetAttribute = ChannelGetAttribute;
        api.BASS_ChannelBytes2Seconds = ChannelBytes2Seconds;
    }
    if (mix) {
        api.BASSmixLoaded = true;
        api.BASS_Mixer_ChannelGetData = MixerChannelGetData;
        api.BASS_Mixer_ChannelGetMixer = MixerChannelGetMixer;
        api.BASS_Split_StreamGetSource = SplitStreamGetSource;
        api.BASS_Split_StreamGetAvailable = SplitStreamGetAvailable;
    }
    if (wasapi) {
        api.BASSWASAPILoaded = true;
        api.BASS_WASAPI_GetDevice = WasapiGetDevice;
        api.BASS_WASAPI_SetDevice = WasapiSetDevice;
        api.BASS_WASAPI_GetDeviceInfo = WasapiGetDeviceInfo;
        api.BASS_WASAPI_GetInfo = WasapiGetInfo;
        api.BASS_WASAPI_GetData = WasapiGetData;
        api.BASS_WASAPI_Lock = WasapiLock;
    }
    return api;
}

} // namespace ondavix::fakes
