#pragma once
// FFT callbacks a host might hand over, well-behaved and not. Each counts its calls.
#include <atomic>
#include <cstdint>

#include "ondavix/OndavixDefs.h"

namespace ondavix::reliability {

enum class CallbackBehaviour {
    Tone,              // a small peak, result 1
    ReturnsZero,       // no frame
    WritesNegative,    // -1 in every value
    WritesNaN,         // quiet NaN in every value
    WritesInfinity,    // +inf in every value
    WritesHuge,        // 3e38 in every value
    AccessViolation,   // writes through a null pointer
    RaisesException,   // RaiseException with an application code
    MsvcThrow,         // what an MSVC-built host's throw raises: 0xE06D7363, non-continuable
    DelphiRaise,       // what a Delphi host's raise raises: 0x0EEDFADE, non-continuable
    GccThrow,          // a C++ throw from this (GCC-built) program
};

t_Tavorin_OnNeedFFTData CallbackFor(CallbackBehaviour behaviour);
const char* Name(CallbackBehaviour behaviour);

// Calls of any of the callbacks above since the start, in all and for one view.
std::uint64_t CallbackCalls();
std::uint64_t CallbackCallsFor(t_Tavorin_Display view);
// Largest ValuesCount seen since the last reset, and whether any call had a count outside 128..16384.
std::int32_t LargestValuesCount();
bool SawBadValuesCount();
void ResetValuesCountWatch();

} // namespace ondavix::reliability
