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
inline constexpr std::size_t kMinHistoryFrames = 65536; // two FFT32768 frames
inline constexpr DWORD kDataNoRemove = 0x10000000;      // BASS_DATA_NOREMOVE
inline constexpr DWORD kDataFixed = 0x20000000;         // BASS_DATA_FIXED
inline constexpr DWORD kMaxChannels = 8;

// The error a stream or mixer of this format gets from BASS_StreamCreate and
// BASS_Mixer_StreamCreate, or BASS_OK.
inline int StreamFormatError(DWORD freq, DWORD chans, DWORD flags)
{
    if ((flags & BASS_SAMPLE_8BITS) && (flags & BASS_SAMPLE_FLOAT))
        return BASS_ERROR_FORMAT;
    if (chans < 1 || chans > kMaxChannels)
        return BASS_ERROR_ILLPARAM;
    if (freq < 1 || freq > 384000)
        return BASS_ERROR_FREQ;
    if ((flags & BASS_STREAM_DECODE) && (flags & BASS_STREAM_AUTOFREE))
        return BASS_ERROR_NOTAVAIL;
    return BASS_OK;
}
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

inline constexpr DWORD kConfigBuffer = 0;            // BASS_CONFIG_BUFFER
inline constexpr DWORD kConfigRecBuffer = 19;        // BASS_CONFIG_REC_BUFFER
inline constexpr DWORD kConfigMixerBuffer = 0x10601; // BASS_CONFIG_MIXER_BUFFER
inline constexpr DWORD kConfigSplitBuffer = 0x10610; // BASS_CONFIG_SPLIT_BUFFER
inline constexpr DWORD kMixerPosEx = 0x2000;         // BASS_MIXER_POSEX

inline std::size_t framesFor(DWORD ms, DWORD freq) { return static_cast<std::size_t>(std::uint64_t{ms} * freq / 1000); }

// What a BASS_ChannelGetData length asks for.
struct DataRequest {
    enum class Kind { Available, Fft, Raw } kind = Kind::Raw;
    std::size_t fftSamples = 0;
    std::uint32_t fftOptions = 0; // BASS_DATA_FFT_INDIVIDUAL ... _NYQUIST
    DWORD bytes = 0;
    bool asFloat = false;   // BASS_DATA_FLOAT
    bool asFixed = false;   // BASS_DATA_FIXED
    bool noRemove = false;  // BASS_DATA_NOREMOVE
};

// Nothing when the flags are not valid ones, or the buffer is NULL where it must not be (a
// recording's raw data may be read into NULL: discarded).
std::optional<DataRequest> parseRequest(DWORD length, const void* buffer, bool nullBufferAllowed = false);

// Writes what `request` asks for from `got` frames of the channel's data (interleaved float,
// oldest first; an FFT request's frames buffer holds its M frames) and returns what
// BASS_ChannelGetData returns: the source bytes used (FFT) or the bytes written (raw).
DWORD deliverData(const struct Channel& channel, const DataRequest& request, const float* frames, std::size_t got, void* buffer);
// Frames a raw request asks for in the channel's format.
std::size_t rawFramesWanted(const struct Channel& channel, const DataRequest& request);

} // namespace detail

enum class ChannelKind { UserStream, PushStream, FileStream, Mixer, Splitter, Recording };
enum class PlayState { Stopped, Playing, Paused };

struct SplitBuffer {
    DWORD channels = 0;
    std::size_t capacityFrames = 0; // BASS_CONFIG_SPLIT_BUFFER when the first splitter was made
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
    std::size_t sampleBytes = 4;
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
    bool is8bit = false; // BASS_SAMPLE_8BITS: unsigned 8-bit samples
    DWORD flags = 0;
    DWORD ctype = BASS_CTYPE_STREAM;
    DWORD origres = 0;
    bool decode = false;
    std::string filename;

    // Sources of new data
    STREAMPROC* proc = nullptr;
    void* user = nullptr;
    std::vector<std::uint8_t> fileData;
    std::size_t fileSampleBytes = 2; // 1, 2 or 4 (float)
    std::size_t filePos = 0;
    std::deque<float> pushQueue;
    bool pushEnded = false;
    bool ended = false;

    // Playback
    PlayState state = PlayState::Stopped;
    std::size_t bufferFrames = 0; // BASS_CONFIG_BUFFER when the channel was made
    DWORD bufferMs = 500;
    std::deque<float> playQueue; // the playback buffer's part not yet mixed into a device block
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
    bool recordProc = false;          // started with a RECORDPROC
    std::deque<float> recordBuffer;   // without one: recorded frames not yet read, oldest first
    std::size_t recordBufferFrames = 0; // BASS_CONFIG_REC_BUFFER when started

    std::size_t bytesPerSample() const { return isFloat ? 4 : (is8bit ? 1 : 2); }
    std::size_t bytesPerFrame() const { return chans * bytesPerSample(); }
    bool realTime() const { return kind == ChannelKind::Recording || !decode; }
    std::size_t queuedFrames() const { return playQueue.size() / chans; }
    // The playback buffer: frames in the device (being heard now) and those after them.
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

// BASS_ATTRIB_MIXER_LATENCY is an attribute of a decoding mixer made with BASS_MIXER_POSEX.
inline bool acceptsMixerLatency(const Channel& channel)
{
    return channel.kind == ChannelKind::Mixer && channel.decode && (channel.flags & detail::kMixerPosEx) != 0;
}

} // namespace bassengine
