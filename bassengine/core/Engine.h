#pragma once
// The channel engine behind bass.dll and bassmix.dll: streams, files, recordings, mixers and
// splitters, played on a real output device (OutputSink.h) when one opens, otherwise on a
// simulated one that consumes them in real time by the steady clock. Every public
// call may come from any thread; each reports failures through the calling thread's BASS
// error code (ErrorState.h), exactly as the DLL exports return them.
//
// Locking: one recursive engine lock serialises all channel state. Stream procedures are
// called with it held (on the thread that asks for data or on the output clock thread), so a
// stream procedure may call the engine again but must not wait for another thread that does.
// Recording procedures are called without it, on the recording's own thread.
#include "bassengine/bass.h"

#include "Capture.h"
#include "OutputSink.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bassengine {

struct Channel;
struct RecordingWorker;

class Engine {
public:
    struct Options {
        bool realTimeClock = true;           // run the output clock thread while initialised
        std::unique_ptr<CaptureBackend> systemCapture; // the system's capture devices, may be null
        std::unique_ptr<OutputBackend> output;          // the system's output devices, may be null
    };

    explicit Engine(Options options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Output device. 0 is "no sound"; -1 and 1 are the system's default output, 2 to n + 1 its
    // n named ones. Without a backend, and when the default does not open, the simulated output
    // plays instead; a named device that does not open fails with the backend's error.
    BOOL init(int device, DWORD freq);
    BOOL free();
    BOOL start();
    BOOL stop();
    BOOL pause();

    // Configuration (BASS_SetConfig / BASS_GetConfig): BASS_CONFIG_BUFFER, BASS_CONFIG_REC_BUFFER,
    // BASS_CONFIG_MIXER_BUFFER, BASS_CONFIG_SPLIT_BUFFER. Valid before BASS_Init; each applies to
    // the channels (buffers) made after the change.
    BOOL setConfig(DWORD option, DWORD value);
    DWORD getConfig(DWORD option);

    // Streams
    HSTREAM streamCreate(DWORD freq, DWORD chans, DWORD flags, STREAMPROC* proc, void* user);
    HSTREAM streamCreateFile(bool mem, const void* file, QWORD offset, QWORD length, DWORD flags);
    DWORD streamPutData(HSTREAM handle, const void* buffer, DWORD length);
    BOOL streamFree(HSTREAM handle);

    // Channels
    BOOL channelPlay(DWORD handle, BOOL restart);
    BOOL channelPause(DWORD handle);
    BOOL channelStop(DWORD handle);
    DWORD channelIsActive(DWORD handle);
    BOOL channelGetInfo(DWORD handle, BASS_CHANNELINFO* info);
    double channelBytes2Seconds(DWORD handle, QWORD pos);
    BOOL channelSetAttribute(DWORD handle, DWORD attrib, float value);
    BOOL channelGetAttribute(DWORD handle, DWORD attrib, float* value);
    DWORD channelGetData(DWORD handle, void* buffer, DWORD length);

    // Recording
    BOOL recordGetDeviceInfo(DWORD device, BASS_DEVICEINFO* info);
    BOOL recordInit(int device);
    BOOL recordSetDevice(DWORD device);
    DWORD recordGetDevice();
    BOOL recordFree();
    HRECORD recordStart(DWORD freq, DWORD chans, DWORD flags, RECORDPROC* proc, void* user);

    // Mixer and splitter (BASSmix)
    HSTREAM mixerStreamCreate(DWORD freq, DWORD chans, DWORD flags);
    BOOL mixerStreamAddChannel(HSTREAM mixer, DWORD channel, DWORD flags);
    BOOL mixerChannelRemove(DWORD handle);
    HSTREAM mixerChannelGetMixer(DWORD handle);
    DWORD mixerChannelGetData(DWORD handle, void* buffer, DWORD length);
    HSTREAM splitStreamCreate(DWORD channel, DWORD flags, const int* chanmap);
    DWORD splitStreamGetSource(DWORD handle);
    DWORD splitStreamGetAvailable(DWORD handle);

    // Advances the simulated output by `seconds`: playing channels move that much from their
    // playback buffers to what has been heard, and the buffers are filled up again. The clock
    // thread calls it; tests without the thread call it directly.
    void advanceOutput(double seconds);

    // With a real output device: retires the blocks the device has played into what has been
    // heard, then mixes the playing channels into as many new blocks as it can take. The clock
    // thread calls it whenever the device finishes a block; tests without the thread call it
    // directly. False when no device is open, also when the device has just refused a block:
    // it is then closed, what it had not played goes back to the channels' playback buffers and
    // the simulated output goes on from there (as when the clock thread finds that the device
    // has stopped finishing blocks).
    bool pumpOutput();

private:
    using ChannelPtr = std::shared_ptr<Channel>;
    struct RecordDevice {
        std::string name;
        std::string driver;
        bool isDefault = false;
        bool testSignal = false;
        TestSignalKind signal = TestSignalKind::Tones;
        std::size_t backendIndex = 0;
        bool initialised = false;
        DWORD freq = 44100; // the device's own format (BASS_RecordStart with 0 Hz / 0 channels)
        DWORD chans = 2;
    };

    ChannelPtr find(DWORD handle) const;
    DWORD newHandle();
    HSTREAM addChannel(ChannelPtr channel);
    void removeChannel(const ChannelPtr& channel);
    std::size_t pull(const ChannelPtr& channel, float* out, std::size_t frames);
    std::size_t pullSource(Channel& channel, float* out, std::size_t frames);
    std::size_t pullMixer(Channel& mixer, float* out, std::size_t frames);
    std::size_t pullSplitter(Channel& splitter, float* out, std::size_t frames);
    void feedSplitters(Channel& source, const float* frames, std::size_t count);
    void fillPlaybackBuffer(const ChannelPtr& channel);
    DWORD dataFromHistory(const Channel& channel, const class SampleHistory& history, std::size_t skipNewest, void* buffer, DWORD length);
    DWORD dataFromPlaybackBuffer(const Channel& channel, void* buffer, DWORD length);
    DWORD dataFromDecoder(const ChannelPtr& channel, void* buffer, DWORD length);
    DWORD dataFromRecording(Channel& channel, void* buffer, DWORD length);
    void ensureRecordDevices();
    int currentRecordDevice() const;
    void stopRecordings(const std::vector<ChannelPtr>& recordings);
    void recordingLoop(const std::shared_ptr<RecordingWorker>& worker);
    std::vector<ChannelPtr> playingChannels() const;
    void hear(Channel& channel, std::deque<float>& from, std::size_t frames);
    void finishIfDrained(const ChannelPtr& channel);
    OutputFormat deviceFormat() const;
    void mixDeviceBlock(std::vector<float>& block);
    void retireDeviceBlocks(std::uint64_t playedFrames);
    void closeDevice();
    void clockLoop();
    void startClock();
    void stopClock();

    const std::uint64_t engineId_;
    Options options_;
    mutable std::recursive_mutex mutex_;
    std::map<DWORD, ChannelPtr> channels_;
    DWORD nextHandle_ = 0x10000;
    bool initialised_ = false;
    bool outputStopped_ = false;
    bool outputPaused_ = false; // BASS_Pause: playing channels read BASS_ACTIVE_PAUSED_DEVICE
    struct Config {
        DWORD bufferMs = 500;      // BASS_CONFIG_BUFFER, 10 to 5000
        DWORD recBufferMs = 2000;  // BASS_CONFIG_REC_BUFFER, 1000 to 5000
        DWORD mixerBuffer = 2;     // BASS_CONFIG_MIXER_BUFFER: 1 to 5 times BASS_CONFIG_BUFFER, else ms
        DWORD splitBufferMs = 2000; // BASS_CONFIG_SPLIT_BUFFER
    } config_;
    int outputDevice_ = 0;
    DWORD outputFreq_ = 44100;

    std::vector<RecordDevice> recordDevices_;
    bool recordDevicesListed_ = false;
    int lastRecordDevice_ = -1;

    // The open output device, if any, and per block it holds: which channel frames went into it.
    struct DevicePart {
        DWORD handle = 0;
        std::uint64_t generation = 0;
        std::size_t frames = 0;
    };
    std::shared_ptr<OutputSink> device_;
    std::deque<std::vector<DevicePart>> deviceBlocks_;
    std::uint64_t deviceRetiredFrames_ = 0;

    std::thread clockThread_;
    std::mutex clockMutex_;
    std::condition_variable clockWake_;
    bool clockStop_ = false;
};

} // namespace bassengine
