#include "WaveOutPlayback.h"

#include "SampleConvert.h"

#include "bassengine/bass.h"

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

namespace bassengine {

namespace {

int bassErrorOf(MMRESULT result)
{
    switch (result) {
    case MMSYSERR_NOMEM:
        return BASS_ERROR_MEM;
    case WAVERR_BADFORMAT:
        return BASS_ERROR_FORMAT;
    case MMSYSERR_ALLOCATED:
        return BASS_ERROR_BUSY;
    case MMSYSERR_NODRIVER:
        return BASS_ERROR_DRIVER;
    default:
        return BASS_ERROR_DEVICE;
    }
}

struct EventCloser {
    void operator()(HANDLE event) const { CloseHandle(event); }
};
using UniqueEvent = std::unique_ptr<std::remove_pointer_t<HANDLE>, EventCloser>;

// One block's samples and the header that hands them to the device. The header's address must
// not change while the device holds it, so blocks live in a vector that is never resized.
struct Block {
    std::vector<std::int16_t> samples;
    WAVEHDR header{};
};

// WHDR_DONE is set by winmm's own thread: read it with acquire, so that the device's last look
// at the block happens before the block is reused.
bool isDone(WAVEHDR& header)
{
    return (std::atomic_ref<DWORD>(header.dwFlags).load(std::memory_order_acquire) & WHDR_DONE) != 0;
}

// 16-bit PCM: every waveOut driver plays it. Completion comes as an event that winmm signals
// when it marks a block done (Wine does so once the device clock has passed the block, i.e. it
// has been played), so no code of ours runs on winmm's thread.
class WaveOutDevice final : public OutputSink {
public:
    static std::unique_ptr<WaveOutDevice> open(const WaveOutApi& api, UINT id, const OutputFormat& format, int& error)
    {
        auto device = std::unique_ptr<WaveOutDevice>(new WaveOutDevice(api, format));
        error = device->start(id);
        if (error != BASS_OK)
            return nullptr;
        return device;
    }

    ~WaveOutDevice() override { close(); }

    WaveOutDevice(const WaveOutDevice&) = delete;
    WaveOutDevice& operator=(const WaveOutDevice&) = delete;

    std::size_t freeBlocks() override
    {
        harvest();
        return blocks_.size() - queued_;
    }

    bool write(const float* frames) override
    {
        harvest();
        if (queued_ == blocks_.size())
            return false;
        Block& block = blocks_[(oldest_ + queued_) % blocks_.size()];
        floatToNative(frames, block.samples.size(), false, block.samples.data());
        block.header.dwFlags &= ~WHDR_DONE;
        if (api_.write(handle_, &block.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
            return false;
        ++queued_;
        return true;
    }

    std::uint64_t playedFrames() override
    {
        harvest();
        return played_;
    }

    bool waitForProgress(std::chrono::milliseconds limit) override
    {
        // winmm signals the event for every block it marks done (and once on opening).
        return WaitForSingleObject(event_.get(), static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
    }

private:
    WaveOutDevice(const WaveOutApi& api, const OutputFormat& format) : api_(api), format_(format), blocks_(format.blockCount) {}

    int start(UINT id)
    {
        if (format_.chans == 0 || format_.chans > 8 || format_.blockFrames == 0 || format_.blockCount == 0)
            return BASS_ERROR_FORMAT;
        event_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        if (!event_)
            return BASS_ERROR_MEM;
        WAVEFORMATEX wave{};
        wave.wFormatTag = WAVE_FORMAT_PCM;
        wave.nChannels = static_cast<WORD>(format_.chans);
        wave.nSamplesPerSec = format_.freq;
        wave.wBitsPerSample = 16;
        wave.nBlockAlign = static_cast<WORD>(format_.chans * 2);
        wave.nAvgBytesPerSec = format_.freq * wave.nBlockAlign;
        HWAVEOUT handle = nullptr;
        const MMRESULT opened = api_.open(&handle, id, &wave, reinterpret_cast<DWORD_PTR>(event_.get()), 0, CALLBACK_EVENT);
        if (opened != MMSYSERR_NOERROR)
            return bassErrorOf(opened);
        handle_ = handle;
        for (Block& block : blocks_) {
            try {
                block.samples.assign(format_.blockFrames * format_.chans, 0);
            } catch (const std::bad_alloc&) {
                return BASS_ERROR_MEM;
            }
            block.header.lpData = reinterpret_cast<LPSTR>(block.samples.data());
            block.header.dwBufferLength = static_cast<DWORD>(block.samples.size() * sizeof(std::int16_t));
            if (const MMRESULT prepared = api_.prepareHeader(handle_, &block.header, sizeof(WAVEHDR)); prepared != MMSYSERR_NOERROR)
                return bassErrorOf(prepared);
        }
        return BASS_OK;
    }

    // Counts the blocks the device has finished, oldest first: it finishes them in order.
    void harvest()
    {
        while (queued_ > 0 && isDone(blocks_[oldest_].header)) {
            played_ += format_.blockFrames;
            oldest_ = (oldest_ + 1) % blocks_.size();
            --queued_;
        }
    }

    void close()
    {
        if (handle_ == nullptr)
            return;
        // waveOutReset hands every queued block back; only then may headers be unprepared and the
        // samples freed. Should any step fail, the device may still read the blocks: they are
        // left allocated rather than freed under it.
        bool released = api_.reset(handle_) == MMSYSERR_NOERROR;
        for (Block& block : blocks_)
            if (released && (block.header.dwFlags & WHDR_PREPARED))
                released = api_.unprepareHeader(handle_, &block.header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
        released = api_.close(handle_) == MMSYSERR_NOERROR && released;
        handle_ = nullptr;
        if (!released) {
            // The device may still signal the completion event too: closed, its handle could be
            // reused for another object, which the device would then signal.
            static_cast<void>(new std::vector<Block>(std::move(blocks_))); // deliberately never freed
            static_cast<void>(event_.release());                           // deliberately never closed
        }
    }

    WaveOutApi api_;
    OutputFormat format_;
    UniqueEvent event_;
    std::vector<Block> blocks_;
    HWAVEOUT handle_ = nullptr;
    std::size_t oldest_ = 0; // the block the device finishes next
    std::size_t queued_ = 0; // blocks written and not finished
    std::uint64_t played_ = 0;
};

class WaveOutPlayback final : public OutputBackend {
public:
    explicit WaveOutPlayback(const WaveOutApi& api) : api_(api) {}

    std::size_t deviceCount() override { return api_.getNumDevs(); }

    std::unique_ptr<OutputSink> open(std::optional<std::size_t> index, const OutputFormat& format, int& error) override
    {
        if (index && *index >= api_.getNumDevs()) {
            error = BASS_ERROR_DEVICE;
            return nullptr;
        }
        return WaveOutDevice::open(api_, index ? static_cast<UINT>(*index) : WAVE_MAPPER, format, error);
    }

private:
    WaveOutApi api_;
};

} // namespace

WaveOutApi systemWaveOut()
{
    return {waveOutGetNumDevs, waveOutOpen, waveOutPrepareHeader, waveOutUnprepareHeader,
            waveOutWrite, waveOutReset, waveOutClose};
}

std::unique_ptr<OutputBackend> makeWaveOutPlayback(const WaveOutApi& api)
{
    return std::make_unique<WaveOutPlayback>(api);
}

} // namespace bassengine
