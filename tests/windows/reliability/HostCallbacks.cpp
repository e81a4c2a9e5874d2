#include "HostCallbacks.h"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace ondavix::reliability {
namespace {

std::atomic<std::uint64_t> calls{0};
std::atomic<std::int32_t> largestCount{0};
std::atomic<bool> badCount{false};

std::mutex perViewMutex;
std::unordered_map<const void*, std::uint64_t>& PerView() {
    static std::unordered_map<const void*, std::uint64_t> counts;
    return counts;
}

void Note(const void* view, std::int32_t count) {
    ++calls;
    {
        std::lock_guard lock(perViewMutex);
        ++PerView()[view];
    }
    std::int32_t seen = largestCount.load();
    while (count > seen && !largestCount.compare_exchange_weak(seen, count)) {
    }
    if (count < 128 || count > 16384) badCount = true;
}

void Fill(float* data, std::int32_t count, float value) { std::fill(data, data + count, value); }

int32_t ONDAVIX_CALL Tone(t_Tavorin_Display view, float* data, int32_t count) {
    Note(view, count);
    if (count > 10) data[10] = 0.5f;
    return 1;
}
int32_t ONDAVIX_CALL ReturnsZero(t_Tavorin_Display view, float*, int32_t count) {
    Note(view, count);
    return 0;
}
int32_t ONDAVIX_CALL WritesNegative(t_Tavorin_Display view, float* data, int32_t count) {
    Note(view, count);
    Fill(data, count, -1.0f);
    return 1;
}
int32_t ONDAVIX_CALL WritesNaN(t_Tavorin_Display view, float* data, int32_t count) {
    Note(view, count);
    Fill(data, count, std::numeric_limits<float>::quiet_NaN());
    return 1;
}
int32_t ONDAVIX_CALL WritesInfinity(t_Tavorin_Display view, float* data, int32_t count) {
    Note(view, count);
    Fill(data, count, std::numeric_limits<float>::infinity());
    return 1;
}
int32_t ONDAVIX_CALL WritesHuge(t_Tavorin_Display view, float* data, int32_t count) {
    Note(view, count);
    Fill(data, count, 3e38f);
    return 1;
}
int32_t ONDAVIX_CALL AccessViolation(t_Tavorin_Display view, float*, int32_t count) {
    Note(view, count);
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 1;
}
int32_t ONDAVIX_CALL RaisesException(t_Tavorin_Display view, float*, int32_t count) {
    Note(view, count);
    RaiseException(0xE0DA0001u, 0, 0, nullptr);
    return 1;
}

// MSVC's C++ throw: the exception object, its type information and (64-bit) the module base as
// arguments after the magic number 0x19930520; the values here only need to look the part.
int32_t ONDAVIX_CALL MsvcThrow(t_Tavorin_Display view, float*, int32_t count) {
    Note(view, count);
    static int thrown = 42;
    const ULONG_PTR arguments[] = {0x19930520u, reinterpret_cast<ULONG_PTR>(&thrown), 0,
                                   reinterpret_cast<ULONG_PTR>(GetModuleHandleW(nullptr))};
    RaiseException(0xE06D7363u, EXCEPTION_NONCONTINUABLE, sizeof(void*) == 8 ? 4 : 3, arguments);
    return 1;
}
// Delphi's raise: the return address and the exception object among its seven arguments.
int32_t ONDAVIX_CALL DelphiRaise(t_Tavorin_Display view, float*, int32_t count) {
    Note(view, count);
    static int raised = 7;
    const ULONG_PTR arguments[] = {0, reinterpret_cast<ULONG_PTR>(&raised), 0, 0, 0, 0, 0};
    RaiseException(0x0EEDFADEu, EXCEPTION_NONCONTINUABLE, 7, arguments);
    return 1;
}
int32_t ONDAVIX_CALL GccThrow(t_Tavorin_Display view, float*, int32_t count) {
    Note(view, count);
    throw std::runtime_error("thrown by the host's callback");
}

} // namespace

t_Tavorin_OnNeedFFTData CallbackFor(CallbackBehaviour behaviour) {
    switch (behaviour) {
    case CallbackBehaviour::Tone: return Tone;
    case CallbackBehaviour::ReturnsZero: return ReturnsZero;
    case CallbackBehaviour::WritesNegative: return WritesNegative;
    case CallbackBehaviour::WritesNaN: return WritesNaN;
    case CallbackBehaviour::WritesInfinity: return WritesInfinity;
    case CallbackBehaviour::WritesHuge: return WritesHuge;
    case CallbackBehaviour::AccessViolation: return AccessViolation;
    case CallbackBehaviour::RaisesException: return RaisesException;
    case CallbackBehaviour::MsvcThrow: return MsvcThrow;
    case CallbackBehaviour::DelphiRaise: return DelphiRaise;
    case CallbackBehaviour::GccThrow: return GccThrow;
    }
    return nullptr;
}

const char* Name(CallbackBehaviour behaviour) {
    switch (behaviour) {
    case CallbackBehaviour::Tone: return "tone";
    case CallbackBehaviour::ReturnsZero: return "returns 0";
    case CallbackBehaviour::WritesNegative: return "writes -1";
    case CallbackBehaviour::WritesNaN: return "writes NaN";
    case CallbackBehaviour::WritesInfinity: return "writes +inf";
    case CallbackBehaviour::WritesHuge: return "writes 3e38";
    case CallbackBehaviour::AccessViolation: return "access violation";
    case CallbackBehaviour::RaisesException: return "RaiseException";
    case CallbackBehaviour::MsvcThrow: return "MSVC throw (non-continuable)";
    case CallbackBehaviour::DelphiRaise: return "Delphi raise (non-continuable)";
    case CallbackBehaviour::GccThrow: return "GCC C++ throw";
    }
    return "?";
}

std::uint64_t CallbackCalls() { return calls.load(); }
std::uint64_t CallbackCallsFor(t_Tavorin_Display view) {
    std::lock_guard lock(perViewMutex);
    const auto found = PerView().find(view);
    return found == PerView().end() ? 0 : found->second;
}
std::int32_t LargestValuesCount() { return largestCount.load(); }
bool SawBadValuesCount() { return badCount.load(); }
void ResetValuesCountWatch() {
    largestCount = 0;
    badCount = false;
}

} // namespace ondavix::reliability
