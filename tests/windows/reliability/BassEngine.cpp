#include "BassEngine.h"

#include <cmath>
#include <vector>

namespace ondavix::reliability {
namespace {

template <typename Slot>
bool Resolve(HMODULE module, const char* name, Slot& slot) {
    slot = reinterpret_cast<Slot>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return slot != nullptr;
}

} // namespace

bool BassEngine::Bind() {
    const HMODULE bass = GetModuleHandleW(L"bass.dll");
    if (!bass) return false;
    return Resolve(bass, "BASS_Init", Init) && Resolve(bass, "BASS_Free", Free) &&
           Resolve(bass, "BASS_StreamCreate", StreamCreate) && Resolve(bass, "BASS_StreamFree", StreamFree) &&
           Resolve(bass, "BASS_StreamPutData", StreamPutData) && Resolve(bass, "BASS_ChannelPlay", ChannelPlay) &&
           Resolve(bass, "BASS_ErrorGetCode", ErrorGetCode);
}

DWORD BassEngine::PlayingTone() const {
    const DWORD rate = 44100;
    const DWORD stream = StreamCreate(rate, 2, kBassSampleFloat, reinterpret_cast<void*>(-1) /* push */, nullptr);
    if (!stream) return 0;
    std::vector<float> samples(rate * 2);
    for (DWORD i = 0; i < rate; ++i) {
        samples[2 * i] = samples[2 * i + 1] = 0.5f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 1000.0 * i / rate));
    }
    StreamPutData(stream, samples.data(), static_cast<DWORD>(samples.size() * sizeof(float)));
    ChannelPlay(stream, FALSE);
    return stream;
}

} // namespace ondavix::reliability
