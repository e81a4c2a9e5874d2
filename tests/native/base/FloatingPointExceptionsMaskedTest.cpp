// A host that unmasks floating-point exceptions (as Delphi and Free Pascal programs start) must not
// see them raised inside the library, and must get its own control words back.
#include <gtest/gtest.h>

#if defined(__x86_64__) && defined(__GLIBC__)
#include <cfenv>
#include <cmath>
#include <xmmintrin.h>

#include "base/FloatingPointExceptionsMasked.h"

namespace ondavix {
namespace {

unsigned short X87ControlWord() {
    unsigned short word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
}

// Unmasks invalid operation, division by zero and overflow for the test's duration, as a Pascal
// host runs; both units, since the library's float code is SSE and older code x87.
class UnmaskedHost : public ::testing::Test {
protected:
    void SetUp() override {
        feclearexcept(FE_ALL_EXCEPT);
        feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
        hostSse = _mm_getcsr();
        hostX87 = X87ControlWord();
    }
    void TearDown() override {
        fedisableexcept(FE_ALL_EXCEPT);
        feclearexcept(FE_ALL_EXCEPT);
    }
    unsigned hostSse = 0;
    unsigned short hostX87 = 0;
};

TEST_F(UnmaskedHost, OperationsThatWouldTrapGiveTheirIeeeResultsInside) {
    volatile double zero = 0.0;
    volatile double huge = 1e308;
    volatile long double x87Zero = 0.0L;
    double nan = 0, inf = 0, overflow = 0;
    long double x87Nan = 0;
    {
        FloatingPointExceptionsMasked masked;
        nan = zero / zero;
        inf = 1.0 / zero;
        overflow = huge * huge;
        x87Nan = x87Zero / x87Zero;
    }
    EXPECT_TRUE(std::isnan(nan));
    EXPECT_TRUE(std::isinf(inf));
    EXPECT_TRUE(std::isinf(overflow));
    EXPECT_TRUE(std::isnan(x87Nan));
}

TEST_F(UnmaskedHost, TheHostsControlWordsComeBackAndNoX87FlagIsLeftPending) {
    {
        FloatingPointExceptionsMasked masked;
        EXPECT_EQ(_mm_getcsr() & 0x1F80u, 0x1F80u);
        EXPECT_EQ(X87ControlWord() & 0x3Fu, 0x3Fu);
        volatile long double zero = 0.0L;
        volatile long double flagged = zero / zero; // sets the x87 invalid flag under the mask
        (void)flagged;
    }
    EXPECT_EQ(X87ControlWord(), hostX87);
    EXPECT_EQ(_mm_getcsr(), hostSse);
    volatile long double one = 1.0L;
    volatile long double sum = one + one; // would trap with the invalid flag still set
    EXPECT_EQ(sum, 2.0L);
}

} // namespace
} // namespace ondavix
#endif
