// BASSmix mixers: BASS_Mixer_StreamCreate, StreamAddChannel, ChannelRemove, ChannelGetMixer and
// BASS_Mixer_ChannelGetData (a source's buffered data, BASS_ATTRIB_MIXER_LATENCY).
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

std::size_t Engine::pullMixer(Channel& mixer, float* out, std::size_t frames)
{
    if (mixer.ended)
        return 0;
    std::fill_n(out, frames * mixer.chans, 0.0f);
    bool anyData = false;
    bool allEnded = !mixer.sources.empty();
    std::vector<float> block;
    const std::vector<DWORD> sources = mixer.sources; // a stream procedure may change the list
    for (DWORD handle : sources) {
        const ChannelPtr source = find(handle);
        if (!source)
            continue;
        block.assign(frames * source->chans, 0.0f);
        const std::size_t got = pull(source, block.data(), frames);
        anyData = anyData || got > 0;
        allEnded = allEnded && source->ended;
        // The source's record of what the mixer took keeps step with the mixer's output, so
        // that a latency in mixer frames finds the data heard at that moment.
        if (source->mixHistory)
            source->mixHistory->append(block.data(), frames);
        const float gain = source->volume;
        for (std::size_t f = 0; f < got; ++f) {
            for (DWORD c = 0; c < mixer.chans; ++c) {
                float value;
                if (source->chans == mixer.chans)
                    value = block[f * source->chans + c];
                else if (mixer.chans == 1) {
                    value = 0.0f;
                    for (DWORD s = 0; s < source->chans; ++s)
                        value += block[f * source->chans + s];
                    value /= static_cast<float>(source->chans);
                } else
                    value = block[f * source->chans + c % source->chans];
                out[f * mixer.chans + c] += value * gain;
            }
        }
    }
    if (allEnded && (mixer.flags & BASS_MIXER_END))
        mixer.ended = true;
    return anyData || (mixer.flags & BASS_MIXER_NONSTOP) ? frames : 0;
}

HSTREAM Engine::mixerStreamCreate(DWORD freq, DWORD chans, DWORD flags)
{
    std::lock_guard lock(mutex_);
    if (!initialised_)
        return fail(BASS_ERROR_INIT, HSTREAM{0});
    if (const int error = StreamFormatError(freq, chans, flags); error != BASS_OK)
        return fail(error, HSTREAM{0});
    auto channel = std::make_shared<Channel>();
    channel->kind = ChannelKind::Mixer;
    channel->ctype = BASS_CTYPE_STREAM_MIXER;
    channel->freq = freq;
    channel->chans = chans;
    channel->flags = flags;
    channel->isFloat = (flags & BASS_SAMPLE_FLOAT) != 0;
    channel->is8bit = (flags & BASS_SAMPLE_8BITS) != 0;
    channel->decode = (flags & BASS_STREAM_DECODE) != 0;
    return addChannel(channel);
}

BOOL Engine::mixerStreamAddChannel(HSTREAM mixerHandle, DWORD handle, DWORD flags)
{
    std::lock_guard lock(mutex_);
    const ChannelPtr mixer = find(mixerHandle);
    const ChannelPtr source = find(handle);
    if (!mixer || mixer->kind != ChannelKind::Mixer || !source || source == mixer)
        return fail(BASS_ERROR_HANDLE, FALSE);
    if (!source->decode || source->kind == ChannelKind::Recording)
        return fail(BASS_ERROR_DECODE, FALSE);
    if (source->mixer != 0)
        return fail(BASS_ERROR_ALREADY, FALSE);
    source->mixer = mixerHandle;
    if (flags & BASS_MIXER_CHAN_BUFFER) {
        // Page BASS_CONFIG_MIXER_BUFFER: 1 to 5 times BASS_CONFIG_BUFFER as it was when the
        // mixer was made, else milliseconds; a playing mixer's is at least BASS_CONFIG_BUFFER.
        const DWORD setting = config_.mixerBuffer;
        DWORD ms = setting <= 5 ? setting * mixer->bufferMs : setting;
        if (!mixer->decode)
            ms = std::max(ms, mixer->bufferMs);
        source->mixHistory = std::make_unique<SampleHistory>(source->chans, std::max<std::size_t>(1, framesFor(ms, mixer->freq)));
    }
    mixer->sources.push_back(handle);
    setError(BASS_OK);
    return TRUE;
}

BOOL Engine::mixerChannelRemove(DWORD handle)
{
    std::lock_guard lock(mutex_);
    const ChannelPtr source = find(handle);
    if (!source || source->mixer == 0)
        return fail(BASS_ERROR_HANDLE, FALSE);
    if (auto mixer = find(source->mixer))
        std::erase(mixer->sources, handle);
    source->mixer = 0;
    source->mixHistory.reset();
    setError(BASS_OK);
    return TRUE;
}

HSTREAM Engine::mixerChannelGetMixer(DWORD handle)
{
    std::lock_guard lock(mutex_);
    const ChannelPtr source = find(handle);
    if (!source || source->mixer == 0)
        return fail(BASS_ERROR_HANDLE, HSTREAM{0});
    setError(BASS_OK);
    return source->mixer;
}

DWORD Engine::mixerChannelGetData(DWORD handle, void* buffer, DWORD length)
{
    std::lock_guard lock(mutex_);
    const ChannelPtr source = find(handle);
    if (!source || source->mixer == 0)
        return fail(BASS_ERROR_HANDLE, kFailure);
    const ChannelPtr mixer = find(source->mixer);
    if (!source->mixHistory || !mixer)
        return fail(BASS_ERROR_NOTAVAIL, kFailure);
    const auto request = parseRequest(length, buffer);
    if (!request || request->noRemove)
        return fail(BASS_ERROR_ILLPARAM, kFailure);
    if (request->kind == DataRequest::Kind::Available) {
        setError(BASS_OK);
        return static_cast<DWORD>(source->mixHistory->size() * source->bytesPerFrame());
    }
    // Page BASS_Mixer_ChannelGetData: a mixer played by BASS gives the data in sync with what is
    // being heard from it (the source's data that ends where the mixer's playback buffer
    // begins); a decoding mixer with BASS_MIXER_POSEX and BASS_ATTRIB_MIXER_LATENCY gives the data
    // that ends that latency before the newest; otherwise the source's most recent data.
    std::size_t skip = 0;
    if (!mixer->decode)
        skip = mixer->framesNotHeard();
    else if (acceptsMixerLatency(*mixer))
        skip = static_cast<std::size_t>(std::lround(static_cast<double>(mixer->mixerLatency) * mixer->freq));
    return dataFromHistory(*source, *source->mixHistory, skip, buffer, length);
}

} // namespace bassengine
