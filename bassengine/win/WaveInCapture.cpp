#include "WaveInCapture.h"

#include "bassengine/bass.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace bassengine {

namespace {

// 16-bit PCM is what every waveIn driver offers; it is converted to float on the way out.
class WaveInStream final : public CaptureStream {
public:
    WaveInStream(UINT device, std::uint32_t freq, std::uint32_t chans, int& error) : chans_(chans)
    {
        event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (event_ == nullptr) {
            error = BASS_ERROR_MEM;
            return;
        }
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = static_cast<WORD>(chans);
        format.nSamplesPerSec = freq;
        format.wBitsPerSample = 16;
        format.nBlockAlign = static_cast<WORD>(chans * 2);
        format.nAvgBytesPerSec = freq * format.nBlockAlign;
        const MMRESULT opened = waveInOpen(&handle_, device, &format, reinterpret_cast<DWORD_PTR>(event_), 0, CALLBACK_EVENT);
        if (opened != MMSYSERR_NOERROR) {
            handle_ = nullptr;
            error = opened == WAVERR_BADFORMAT ? BASS_ERROR_FORMAT : BASS_ERROR_DEVICE;
            return;
        }
        // Four buffers of 20 ms keep the driver fed while one is being handed on.
        const std::size_t bytes = std::max<std::size_t>(format.nBlockAlign, freq / 50 * format.nBlockAlign);
        for (auto& buffer : buffers_) {
            buffer.data.resize(bytes);
            buffer.header.lpData = reinterpret_cast<LPSTR>(buffer.data.data());
            buffer.header.dwBufferLength = static_cast<DWORD>(bytes);
            if (waveInPrepareHeader(handle_, &buffer.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR ||
                waveInAddBuffer(handle_, &buffer.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
                error = BASS_ERROR_DEVICE;
                close();
                return;
            }
        }
        if (waveInStart(handle_) != MMSYSERR_NOERROR) {
            error = BASS_ERROR_DEVICE;
            close();
            return;
        }
        ok_ = true;
    }

    ~WaveInStream() override
    {
        close();
        if (event_ != nullptr)
            CloseHandle(event_);
    }

    bool ok() const { return ok_; }

    std::size_t read(float* out, std::size_t maxFrames) override
    {
        if (!ok_)
            return 0;
        for (int attempt = 0; attempt < 2; ++attempt) {
            Buffer& buffer = buffers_[next_];
            if (buffer.header.dwFlags & WHDR_DONE) {
                const std::size_t frameBytes = chans_ * 2;
                const std::size_t available = (buffer.header.dwBytesRecorded - consumed_) / frameBytes;
                const std::size_t n = std::min(available, maxFrames);
                const auto* samples = reinterpret_cast<const std::int16_t*>(buffer.data.data() + consumed_);
                for (std::size_t i = 0; i < n * chans_; ++i)
                    out[i] = static_cast<float>(samples[i]) / 32768.0f;
                consumed_ += n * frameBytes;
                if (consumed_ >= buffer.header.dwBytesRecorded) {
                    consumed_ = 0;
                    buffer.header.dwFlags &= ~WHDR_DONE;
                    waveInAddBuffer(handle_, &buffer.header, sizeof(WAVEHDR));
                    next_ = (next_ + 1) % buffers_.size();
                }
                return n;
            }
            if (attempt == 0)
                WaitForSingleObject(event_, 50);
        }
        return 0;
    }

private:
    struct Buffer {
        std::vector<std::uint8_t> data;
        WAVEHDR header{};
    };

    void close()
    {
        if (handle_ == nullptr)
            return;
        waveInReset(handle_);
        for (auto& buffer : buffers_)
            if (buffer.header.dwFlags & WHDR_PREPARED)
                waveInUnprepareHeader(handle_, &buffer.header, sizeof(WAVEHDR));
        waveInClose(handle_);
        handle_ = nullptr;
        ok_ = false;
    }

    std::uint32_t chans_;
    HANDLE event_ = nullptr;
    HWAVEIN handle_ = nullptr;
    std::array<Buffer, 4> buffers_;
    std::size_t next_ = 0;
    std::size_t consumed_ = 0;
    bool ok_ = false;
};

class WaveInCapture final : public CaptureBackend {
public:
    std::vector<CaptureDeviceDescription> devices() override
    {
        std::vector<CaptureDeviceDescription> list;
        const UINT count = waveInGetNumDevs();
        for (UINT i = 0; i < count; ++i) {
            WAVEINCAPSA caps{};
            if (waveInGetDevCapsA(i, &caps, sizeof(caps)) != MMSYSERR_NOERROR)
                continue;
            CaptureDeviceDescription device;
            device.name = caps.szPname;
            device.driver = "waveIn:" + std::to_string(i);
            device.isDefault = list.empty();
            // The device's own format: its channel count (1 or 2) at 44100 Hz, which every
            // waveIn device serves (the mapper converts).
            device.chans = caps.wChannels == 1 ? 1u : 2u;
            device.freq = 44100;
            list.push_back(std::move(device));
            ids_.push_back(i);
        }
        return list;
    }

    std::unique_ptr<CaptureStream> open(std::size_t index, std::uint32_t freq, std::uint32_t chans, int& error) override
    {
        if (index >= ids_.size()) {
            error = BASS_ERROR_DEVICE;
            return nullptr;
        }
        auto stream = std::make_unique<WaveInStream>(ids_[index], freq, chans, error);
        if (!stream->ok())
            return nullptr;
        return stream;
    }

private:
    std::vector<UINT> ids_;
};

} // namespace

std::unique_ptr<CaptureBackend> makeWaveInCapture() { return std::make_unique<WaveInCapture>(); }

} // namespace bassengine
