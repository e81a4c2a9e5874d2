#pragma once
// What the native benchmarks share: this thread's CPU clock, the fastest-batch measure, and a frame
// source that changes every call as real audio does.
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ondavix/OndavixDefs.h"

namespace ondavix::bench {

inline double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Microseconds of this thread's CPU per call of body(call number): the fastest of many batches (a
// millisecond each) over `seconds`. On a machine shared with other work the other threads slow a
// batch down (shared caches, a shared core) but never speed it up, so the fastest batch is the cost
// of the code itself; what is compared is measured alike, so ratios are fair.
template <typename Body>
double CpuMicrosPerCall(double seconds, Body&& body)
{
    const double start = ThreadCpuSeconds();
    long calls = 0;
    long batchCalls = 1;
    double fastest = 1e30;
    while (ThreadCpuSeconds() - start < seconds) {
        const double batchStart = ThreadCpuSeconds();
        for (long k = 0; k < batchCalls; ++k) body(calls++);
        const double batch = ThreadCpuSeconds() - batchStart;
        if (batch < 1e-3) {
            batchCalls *= 2; // too short to time well: grow the batch, keep nothing of it
            continue;
        }
        fastest = std::min(fastest, batch / static_cast<double>(batchCalls));
    }
    return fastest * 1e6;
}

// The falling slope MovingFrame starts each frame from: value i is 0.5 / (1 + i).
inline std::vector<float>& PreparedSlope()
{
    static std::vector<float> slope;
    return slope;
}

inline void PrepareSlope(std::uint32_t size)
{
    std::vector<float>& slope = PreparedSlope();
    slope.resize(size);
    for (std::uint32_t i = 0; i < size; ++i) slope[i] = 0.5f / static_cast<float>(1 + i);
}

// A frame that changes every call, as real audio does: the slope with a moving peak.
inline std::int32_t ONDAVIX_CALL MovingFrame(t_Tavorin_Display, float* data, std::int32_t count)
{
    static std::uint32_t frame = 0;
    ++frame;
    if (count <= 0) return 1;
    const std::vector<float>& slope = PreparedSlope();
    const auto n = std::min(static_cast<std::size_t>(count), slope.size());
    std::memcpy(data, slope.data(), n * sizeof(float));
    data[frame % n] += 0.8f;
    return 1;
}

} // namespace ondavix::bench
