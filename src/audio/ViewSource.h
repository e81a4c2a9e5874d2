#pragma once
// Where a view's values come from: its channel (a BASS channel, a mixer source, a splitter, a
// recording, or a WASAPI device 1..254 while basswasapi is bound), the FFT size it asks for, the
// WASAPI output a mixer source is heard through, and the host's C callback. What the channel is
// (its chunk, its sample rate) is worked out when the channel or the FFT size changes, not every
// frame. Libraries the host loads after the view was made are bound from here.
//
// Threads: the setters run on the view's window thread; SetFftFlag under the view's render lock
// (a frame reads the size). The rest is read from any thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>

#include "audio/BassApi.h"
#include "audio/FrameFetch.h"
#include "ondavix/OndavixDefs.h"

namespace ondavix {

class ViewSource {
public:
    // bass outlives the source; bindLibrariesLoadedSince binds into it what the host has loaded
    // since (may be empty).
    ViewSource(const BassApi& bass, std::function<void()> bindLibrariesLoadedSince);

    // Binds the channel (0: none): its chunk and sample rate are read here.
    void SetChannel(std::uint32_t channel);
    std::uint32_t Channel() const { return channel_.load(); }
    // False for a flag that selects no FFT size: nothing changes then. Binds the channel again, as
    // its chunk follows the size.
    bool SetFftFlag(std::uint32_t flag);
    std::uint32_t FftFlag() const { return fftFlag_.load(); }
    std::uint32_t FftSize() const { return fftSize_.load(); }
    // The bytes one FFT takes from the channel.
    std::uint32_t ChunkSize() const { return chunkSize_.load(); }
    std::int32_t WasapiOutputDevice() const { return wasapiOutputDevice_.load(); }
    void SetWasapiOutputDevice(std::int32_t device) { wasapiOutputDevice_ = device; }
    t_Tavorin_OnNeedFFTData Callback() const { return callback_.load(); }
    void SetCallback(t_Tavorin_OnNeedFFTData callback) { callback_ = callback; }

    // The rate the view's frequencies stand on, in Hz: customRate when non-zero; else the channel's
    // as read when it was bound (read again while it reads 0: a channel bound before its library
    // was loaded); a WASAPI device's each time, since its host may initialise it anew at another
    // rate. 0 when nothing can be read.
    int SampleRate(std::int32_t customRate) const;

    // Fills values (zeroed by the caller) from the view's event when given, else from the host's
    // callback (called with display), else from `channel`, the channel the frame started for.
    FetchResult Fetch(std::uint32_t channel, std::span<float> values, const HostFrameEvent* event,
                      bool suppressErrors, void* display) const;

private:
    const BassApi& bass_;
    const std::function<void()> bindLibrariesLoadedSince_;
    std::atomic<std::uint32_t> channel_{0};
    std::atomic<std::uint32_t> fftFlag_{0x80000004u}; // BASS_DATA_FFT4096
    std::atomic<std::uint32_t> fftSize_{2048};
    std::atomic<std::uint32_t> chunkSize_{0};
    std::atomic<std::int32_t> wasapiOutputDevice_{-1};
    std::atomic<t_Tavorin_OnNeedFFTData> callback_{nullptr};
    mutable std::atomic<int> channelRate_{0}; // of the bound channel; 0: not known yet
};

} // namespace ondavix
