#pragma once
// Delphi and Free Pascal programs run with the invalid-operation, division-by-zero and overflow
// exceptions of the floating-point unit unmasked; C and C++ programs, Direct3D, its drivers and this
// library's own arithmetic (a silent value is -inf dB before it is clamped) expect all of them
// masked. Every entry from a host (an export, a message to one of the library's windows) masks them
// for its own duration and gives the host back its control words on the way out.
#if defined(__i386__) || defined(__x86_64__)
#  include <xmmintrin.h>
#endif

namespace ondavix {

class FloatingPointExceptionsMasked {
public:
#if defined(__i386__) || defined(__x86_64__)
    FloatingPointExceptionsMasked() : sse_(_mm_getcsr()) {
        __asm__ volatile("fnstcw %0" : "=m"(x87_));
        const unsigned short allMasked = x87_ | kX87AllMasks;
        __asm__ volatile("fldcw %0" : : "m"(allMasked));
        _mm_setcsr(sse_ | kSseAllMasks);
    }
    ~FloatingPointExceptionsMasked() {
        // An x87 flag raised here under a mask would trap at the host's next x87 instruction once
        // the host's mask is back: the flags are cleared first. The SSE unit only traps on an
        // operation, so its control and status word is restored as the host had it.
        __asm__ volatile("fnclex");
        __asm__ volatile("fldcw %0" : : "m"(x87_));
        _mm_setcsr(sse_);
    }
#else
    FloatingPointExceptionsMasked() = default;
#endif
    FloatingPointExceptionsMasked(const FloatingPointExceptionsMasked&) = delete;
    FloatingPointExceptionsMasked& operator=(const FloatingPointExceptionsMasked&) = delete;

private:
#if defined(__i386__) || defined(__x86_64__)
    static constexpr unsigned short kX87AllMasks = 0x3F; // invalid, denormal, zero, overflow, underflow, precision
    static constexpr unsigned kSseAllMasks = 0x1F80;
    unsigned sse_;
    unsigned short x87_ = 0;
#endif
};

} // namespace ondavix
