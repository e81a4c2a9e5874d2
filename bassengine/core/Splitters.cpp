// BASSmix splitters: BASS_Split_StreamCreate, StreamGetSource, StreamGetAvailable, and the
// buffer all splitters of a source share.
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

void Engine::feedSplitters(Channel& source, const float* frames, std::size_t count)
{
    SplitBuffer* buffer = source.splitBuffer.get();
    if (!buffer || count == 0)
        return;
    buffer->samples.insert(buffer->samples.end(), frames, frames + count * buffer->channels);
    // Drop what every reader has consumed, and beyond the buffer's size what the slowest
    // have not: those readers lose it, as with an overflowing splitter buffer.
    std::uint64_t keepFrom = buffer->endFrame();
    for (DWORD reader : buffer->readers)
        if (auto r = find(reader))
            keepFrom = std::min(keepFrom, r->splitPos);
    if (buffer->endFrame() - keepFrom > buffer->capacityFrames)
        keepFrom = buffer->endFrame() - buffer->capacityFrames;
    if (keepFrom > buffer->firstFrame) {
        const auto drop = static_cast<std::ptrdiff_t>((keepFrom - buffer->firstFrame) * buffer->channels);
        buffer->samples.erase(buffer->samples.begin(), buffer->samples.begin() + drop);
        buffer->firstFrame = keepFrom;
    }
}

std::size_t Engine::pullSplitter(Channel& splitter, float* out, std::size_t frames)
{
    const ChannelPtr source = find(splitter.splitSource);
    if (!source || !source->splitBuffer)
        return 0;
    SplitBuffer& buffer = *source->splitBuffer;
    if (splitter.splitPos < buffer.firstFrame)
        splitter.splitPos = buffer.firstFrame; // overflowed: skip what was lost
    const std::uint64_t held = buffer.endFrame() - splitter.splitPos;
    if (held < frames && !splitter.splitSlave && source->kind != ChannelKind::Recording) {
        std::vector<float> block((frames - held) * source->chans);
        const std::size_t got = pull(source, block.data(), frames - static_cast<std::size_t>(held));
        feedSplitters(*source, block.data(), got);
        if (splitter.splitPos < buffer.firstFrame)
            splitter.splitPos = buffer.firstFrame;
    }
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(frames, buffer.endFrame() - splitter.splitPos));
    const std::size_t base = static_cast<std::size_t>(splitter.splitPos - buffer.firstFrame) * buffer.channels;
    for (std::size_t f = 0; f < n; ++f)
        for (DWORD c = 0; c < splitter.chans; ++c) {
            const std::size_t from = splitter.chanmap.empty() ? c : static_cast<std::size_t>(splitter.chanmap[c]);
            out[f * splitter.chans + c] = buffer.samples[base + f * buffer.channels + from];
        }
    splitter.splitPos += n;
    if (splitter.ended == false && n == 0 && source->ended && buffer.endFrame() == splitter.splitPos)
        splitter.ended = true;
    return n;
}

HSTREAM Engine::splitStreamCreate(DWORD handle, DWORD flags, const int* chanmap)
{
    std::lock_guard lock(mutex_);
    if (!initialised_)
        return fail(BASS_ERROR_INIT, HSTREAM{0});
    const ChannelPtr source = find(handle);
    if (!source)
        return fail(BASS_ERROR_HANDLE, HSTREAM{0});
    if (!source->decode && source->kind != ChannelKind::Recording)
        return fail(BASS_ERROR_DECODE, HSTREAM{0});
    if ((flags & BASS_STREAM_DECODE) && (flags & BASS_STREAM_AUTOFREE))
        return fail(BASS_ERROR_NOTAVAIL, HSTREAM{0});
    std::vector<int> map;
    if (chanmap != nullptr) {
        for (std::size_t i = 0; chanmap[i] != -1; ++i) {
            if (chanmap[i] < 0 || static_cast<DWORD>(chanmap[i]) >= source->chans || i >= kMaxChannels)
                return fail(BASS_ERROR_ILLPARAM, HSTREAM{0});
            map.push_back(chanmap[i]);
        }
        if (map.empty())
            return fail(BASS_ERROR_ILLPARAM, HSTREAM{0});
    }
    if (!source->splitBuffer) {
        source->splitBuffer = std::make_unique<SplitBuffer>();
        source->splitBuffer->channels = source->chans;
        // Page BASS_CONFIG_SPLIT_BUFFER: allocated with the source's first splitter.
        source->splitBuffer->capacityFrames = std::max<std::size_t>(1, framesFor(config_.splitBufferMs, source->freq));
    }
    auto channel = std::make_shared<Channel>();
    channel->kind = ChannelKind::Splitter;
    channel->ctype = BASS_CTYPE_STREAM_SPLIT;
    channel->freq = source->freq;
    channel->chans = map.empty() ? source->chans : static_cast<DWORD>(map.size());
    channel->chanmap = std::move(map);
    channel->isFloat = source->isFloat;
    channel->is8bit = source->is8bit;
    channel->flags = (flags & ~(BASS_SAMPLE_FLOAT | BASS_SAMPLE_8BITS)) | (source->isFloat ? BASS_SAMPLE_FLOAT : 0) |
                     (source->is8bit ? BASS_SAMPLE_8BITS : 0);
    channel->decode = (flags & BASS_STREAM_DECODE) != 0;
    channel->splitSource = handle;
    channel->splitSlave = (flags & BASS_SPLIT_SLAVE) != 0;
    channel->splitPos = source->splitBuffer->endFrame();
    const HSTREAM splitter = addChannel(channel);
    source->splitBuffer->readers.push_back(splitter);
    return splitter;
}

DWORD Engine::splitStreamGetSource(DWORD handle)
{
    std::lock_guard lock(mutex_);
    const ChannelPtr channel = find(handle);
    if (!channel || channel->kind != ChannelKind::Splitter)
        return fail(BASS_ERROR_HANDLE, DWORD{0});
    setError(BASS_OK);
    return channel->splitSource;
}

DWORD Engine::splitStreamGetAvailable(DWORD handle)
{
    std::lock_guard lock(mutex_);
    const ChannelPtr channel = find(handle);
    if (!channel)
        return fail(BASS_ERROR_HANDLE, kFailure);
    if (channel->kind == ChannelKind::Splitter) {
        const ChannelPtr source = find(channel->splitSource);
        setError(BASS_OK);
        if (!source || !source->splitBuffer)
            return 0;
        const std::uint64_t from = std::max(channel->splitPos, source->splitBuffer->firstFrame);
        return static_cast<DWORD>((source->splitBuffer->endFrame() - from) * channel->bytesPerFrame());
    }
    if (channel->splitBuffer) {
        // On a source: how much its splitter buffer holds.
        setError(BASS_OK);
        return static_cast<DWORD>(channel->splitBuffer->samples.size() * channel->bytesPerSample());
    }
    return fail(BASS_ERROR_HANDLE, kFailure);
}

} // namespace bassengine
