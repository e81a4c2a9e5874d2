#pragma once
// Internal to the engine: the state of one channel of any kind, and what the engine's units
// share. The handle table (Engine.cpp) owns the channels; each kind of channel has its own unit,
// next to the documented behaviour it implements:
//   Engine.cpp           handles, calls common to every channel (info, attributes, GetData dispatch)
//   OutputDevice.cpp     BASS_Init/Free/Start/Stop, the output clock, the real device's blocks
//   PlayedStreams.cpp    channels played by BASS: play/pause/stop and the playback buffer
//   DecodingStreams.cpp  stream creation (procedure, push, file) and decoding channels' data
//   Recordings.cpp       record devices and recordings
//   Mixers.cpp           BASSmix mixers and their sources
//   Splitters.cpp        BASSmix splitters
// (the WASAPI outputs are WasapiOutputs.cpp, behind basswasapi.dll).
#include "Engine.h"

#include "SampleHistory.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace bassengine {

namespace detail {

inline constexpr DWORD kFailure = 0xFFFFFFFFu;
inline constexpr DWORD kRecordPause = 0x8000;           // BASS_RECORD_PAUSE
inline constexpr double kPlaybackBufferSeconds = 0.5;  // the playback buffer a playing channel keeps
inline constexpr std::size_t kMinHistoryFrames = 65536; // two FFT32768 frames
inline constexpr std::size_t kSplitBufferFrames = 1 << 17;
inline constexpr DWORD kMaxChannels = 8;
// A real output device plays stereo in blocks of 25 ms, four at a time: 100 ms ahead of what
// it is playing, enough for a clock thread that wakes late on a busy machine, little enough
// that a channel started or stopped is heard to do so at once.
inline constexpr std::uint32_t kDeviceChans = 2;
inline constexpr DWORD kDeviceBlocksPerSecond = 40;
inline constexpr std::size_t kDeviceBlocks = 4;
// A device that has not finished a block in 50 waits of 20 ms (a second, forty blocks' time)
// has stopped playing: it is closed and the simulated output takes over, so that playing
// channels do not stand still.
inline constexpr auto kDeviceWait = std::chrono::milliseconds(20);
inline constexpr int kDeviceSilentWaits = 50;
// Rates outside these take the simulated output (a named device: BASS_ERROR_FORMAT).
inline constexpr DWORD kMinDeviceFreq = 1000;
inline constexpr DWORD kMaxDeviceFreq = 384000;

inline std::size_t historyFramesFor(DWORD freq) { return std::max<std::size_t>(kMinHistoryFrames, std::size_t{freq} * 2); }

// What a BASS_ChannelGetData length asks for.
struct DataRequest {
    enum class Kind { Available, Fft, Raw } kind = Kind::Raw;
    std::size_t fftSamples = 0;
    DWORD bytes = 0;
    bool asFloat = false;
};

std::optional<DataRequest> parseRequest(DWORD length, const void* buffer);

} // namespace detail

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

} // namespace bassengine
