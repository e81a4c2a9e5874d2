// Streams (BASS_StreamCreate, BASS_StreamCreateFile, BASS_StreamPutData, BASS_StreamFree), the
// data they produce, and BASS_ChannelGetData on a decoding channel (BASS_STREAM_DECODE), which
// decodes: what it returns is gone for the host.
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

std::size_t Engine::pullSource(Channel& channel, float* out, std::size_t frames)
{
    if (channel.ended || frames == 0)
        return 0;
    const std::size_t samples = frames * channel.chans;
    switch (channel.kind) {
    case ChannelKind::UserStream: {
        if (channel.proc == nullptr)
            return 0; // a dummy stream has no data
        std::vector<std::uint8_t> bytes(frames * channel.bytesPerFrame());
        const DWORD result = channel.proc(channel.handle, bytes.data(), static_cast<DWORD>(bytes.size()), channel.user);
        if (result & BASS_STREAMPROC_END)
            channel.ended = true;
        const std::size_t produced = std::min<std::size_t>(result & ~BASS_STREAMPROC_END, bytes.size()) / channel.bytesPerFrame();
        nativeToFloat(bytes.data(), channel.bytesPerSample(), produced * channel.chans, out);
        return produced;
    }
    case ChannelKind::PushStream: {
        const std::size_t n = std::min(samples, channel.pushQueue.size());
        std::copy_n(channel.pushQueue.begin(), n, out);
        channel.pushQueue.erase(channel.pushQueue.begin(), channel.pushQueue.begin() + static_cast<std::ptrdiff_t>(n));
        if (channel.pushQueue.empty() && channel.pushEnded)
            channel.ended = true;
        return n / channel.chans;
    }
    case ChannelKind::FileStream: {
        const std::size_t fileSampleBytes = channel.fileSampleBytes;
        const std::size_t fileFrameBytes = fileSampleBytes * channel.chans;
        std::size_t produced = 0;
        while (produced < frames) {
            const std::size_t left = (channel.fileData.size() - channel.filePos) / fileFrameBytes;
            if (left == 0) {
                if ((channel.flags & BASS_SAMPLE_LOOP) && !channel.fileData.empty()) {
                    channel.filePos = 0;
                    continue;
                }
                channel.ended = true;
                break;
            }
            const std::size_t n = std::min(left, frames - produced);
            nativeToFloat(channel.fileData.data() + channel.filePos, fileSampleBytes, n * channel.chans, out + produced * channel.chans);
            channel.filePos += n * fileFrameBytes;
            produced += n;
        }
        return produced;
    }
    default:
        return 0;
    }
}

HSTREAM Engine::streamCreate(DWORD freq, DWORD chans, DWORD flags, STREAMPROC* proc, void* user)
{
    std::lock_guard lock(mutex_);
    if (!initialised_)
        return fail(BASS_ERROR_INIT, HSTREAM{0});
    if (const int error = StreamFormatError(freq, chans, flags); error != BASS_OK)
        return fail(error, HSTREAM{0});
    if (reinterpret_cast<std::intptr_t>(proc) == -2) // STREAMPROC_DEVICE: not simulated
        return fail(BASS_ERROR_NOTAVAIL, HSTREAM{0});
    auto channel = std::make_shared<Channel>();
    channel->kind = proc == STREAMPROC_PUSH ? ChannelKind::PushStream : ChannelKind::UserStream;
    channel->freq = freq;
    channel->chans = chans;
    channel->flags = flags;
    channel->isFloat = (flags & BASS_SAMPLE_FLOAT) != 0;
    channel->is8bit = (flags & BASS_SAMPLE_8BITS) != 0; // unsigned 8-bit samples (page BASS_StreamCreate)
    channel->decode = (flags & BASS_STREAM_DECODE) != 0;
    if (channel->kind == ChannelKind::UserStream) {
        channel->proc = proc;
        channel->user = user;
    }
    return addChannel(channel);
}

HSTREAM Engine::streamCreateFile(bool mem, const void* file, QWORD offset, QWORD length, DWORD flags)
{
    std::lock_guard lock(mutex_);
    if (!initialised_)
        return fail(BASS_ERROR_INIT, HSTREAM{0});
    if (file == nullptr)
        return fail(BASS_ERROR_ILLPARAM, HSTREAM{0});
    if ((flags & BASS_STREAM_DECODE) && (flags & BASS_STREAM_AUTOFREE))
        return fail(BASS_ERROR_NOTAVAIL, HSTREAM{0});
    if ((flags & BASS_SAMPLE_8BITS) && (flags & BASS_SAMPLE_FLOAT))
        return fail(BASS_ERROR_FORMAT, HSTREAM{0});
    std::vector<std::uint8_t> bytes;
    std::string filename;
    if (mem) {
        if (length == 0)
            return fail(BASS_ERROR_ILLPARAM, HSTREAM{0});
        const auto* start = static_cast<const std::uint8_t*>(file) + offset;
        bytes.assign(start, start + length);
    } else {
        std::filesystem::path path;
        if (flags & BASS_UNICODE)
            path = std::filesystem::path(static_cast<const wchar_t*>(file));
        else
            path = std::filesystem::path(static_cast<const char*>(file));
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return fail(BASS_ERROR_FILEOPEN, HSTREAM{0});
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (offset > bytes.size())
            return fail(BASS_ERROR_FILEFORM, HSTREAM{0});
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        if (length != 0 && length < bytes.size())
            bytes.resize(static_cast<std::size_t>(length));
        filename = path.string();
    }
    const auto parsed = parseWav(bytes);
    if (const auto* error = std::get_if<WavError>(&parsed))
        return fail(*error == WavError::NotWave ? BASS_ERROR_FILEFORM : BASS_ERROR_FORMAT, HSTREAM{0});
    const auto& layout = std::get<WavLayout>(parsed);
    auto channel = std::make_shared<Channel>();
    channel->kind = ChannelKind::FileStream;
    channel->freq = layout.sampleRate;
    channel->chans = layout.channels;
    channel->flags = flags & ~BASS_UNICODE;
    // As with the original, the stream's sample format follows the flags, not the file.
    channel->isFloat = (flags & BASS_SAMPLE_FLOAT) != 0;
    channel->is8bit = (flags & BASS_SAMPLE_8BITS) != 0;
    channel->fileSampleBytes = layout.bitsPerSample / 8;
    // origres: the file's bits, BASS_ORIGRES_FLOAT (0x10000) set for a float file.
    channel->origres = layout.isFloat ? 0x10000u | 32u : layout.bitsPerSample;
    channel->ctype = layout.isFloat ? BASS_CTYPE_STREAM_WAV_FLOAT : BASS_CTYPE_STREAM_WAV_PCM;
    channel->decode = (flags & BASS_STREAM_DECODE) != 0;
    channel->fileData.assign(bytes.begin() + static_cast<std::ptrdiff_t>(layout.dataOffset),
                             bytes.begin() + static_cast<std::ptrdiff_t>(layout.dataOffset + layout.dataBytes));
    channel->filename = filename;
    return addChannel(channel);
}

DWORD Engine::streamPutData(HSTREAM handle, const void* buffer, DWORD length)
{
    std::lock_guard lock(mutex_);
    const ChannelPtr channel = find(handle);
    if (!channel)
        return fail(BASS_ERROR_HANDLE, kFailure);
    if (channel->kind != ChannelKind::PushStream)
        return fail(BASS_ERROR_NOTAVAIL, kFailure);
    if (channel->pushEnded)
        return fail(BASS_ERROR_ENDED, kFailure);
    const DWORD bytes = length & ~BASS_STREAMPROC_END;
    if ((bytes > 0 && buffer == nullptr) || bytes % channel->bytesPerFrame() != 0)
        return fail(BASS_ERROR_ILLPARAM, kFailure);
    const std::size_t samples = bytes / channel->bytesPerSample();
    std::vector<float> converted(samples);
    if (samples > 0)
        nativeToFloat(buffer, channel->bytesPerSample(), samples, converted.data());
    channel->pushQueue.insert(channel->pushQueue.end(), converted.begin(), converted.end());
    if (length & BASS_STREAMPROC_END)
        channel->pushEnded = true;
    setError(BASS_OK);
    return static_cast<DWORD>((channel->pushQueue.size() + channel->playQueue.size() + channel->inDevice.size()) * channel->bytesPerSample());
}

BOOL Engine::streamFree(HSTREAM handle)
{
    std::lock_guard lock(mutex_);
    const ChannelPtr channel = find(handle);
    if (!channel || channel->kind == ChannelKind::Recording)
        return fail(BASS_ERROR_HANDLE, FALSE);
    removeChannel(channel);
    setError(BASS_OK);
    return TRUE;
}

DWORD Engine::dataFromDecoder(const ChannelPtr& channel, void* buffer, DWORD length)
{
    // Page BASS_ChannelGetData: a decoding channel's data is decoded directly from its source (no
    // playback buffer), as much as it has; what is read is gone. An FFT decodes its M frames.
    const auto request = parseRequest(length, buffer);
    const std::size_t wanted = request->kind == DataRequest::Kind::Fft ? request->fftSamples : rawFramesWanted(*channel, *request);
    std::vector<float> frames(wanted * channel->chans);
    if (channel->ended && wanted > 0)
        return fail(BASS_ERROR_ENDED, kFailure);
    const std::size_t got = pull(channel, frames.data(), wanted);
    if (got == 0 && channel->ended && wanted > 0)
        return fail(BASS_ERROR_ENDED, kFailure);
    setError(BASS_OK);
    return deliverData(*channel, *request, frames.data(), got, buffer);
}

} // namespace bassengine
