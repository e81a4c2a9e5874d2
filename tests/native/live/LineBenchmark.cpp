// Figures, not a test. The CPU cost of one frame's spectrum line at FFT sizes 128, 2048 and 16384
// as a frame spends it in the portable core (both blocks allocated afresh, the frame fetched from
// a host callback, the vertices built, the block copied where the GPU buffer would take it),
// against the floor of writing the same bytes: a plain copy of the vertex block.
//
// Usage: ondavix_line_benchmark
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "audio/BassApi.h"
#include "audio/FrameFetch.h"
#include "scene/FrequencyLineMesh.h"

namespace {

using namespace ondavix;

// A frame that changes every call, as real audio does: a falling slope with a moving peak.
std::int32_t ONDAVIX_CALL MovingFrame(t_Tavorin_Display, float* data, std::int32_t count)
{
    static std::uint32_t frame = 0;
    ++frame;
    const std::int32_t peak = count > 0 ? static_cast<std::int32_t>(frame % static_cast<std::uint32_t>(count)) : 0;
    for (std::int32_t i = 0; i < count; ++i) {
        data[i] = 0.5f / static_cast<float>(1 + i) + (i == peak ? 0.8f : 0.0f);
    }
    return 1;
}

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Microseconds of this thread's CPU per call of body, over about half a second.
template <typename Body>
double CpuMicrosPerCall(Body&& body)
{
    const double start = ThreadCpuSeconds();
    long calls = 0;
    while (calls < 50 || ThreadCpuSeconds() - start < 0.5) {
        for (int k = 0; k < 16; ++k) body(calls++);
    }
    return (ThreadCpuSeconds() - start) * 1e6 / static_cast<double>(calls);
}

} // namespace

int main()
{
    const BassApi noBass;
    FetchRequest request;
    request.callback = MovingFrame;
    std::printf("%8s %10s %12s %12s %12s %12s %12s %8s\n", "FFT size", "bytes", "fetch us", "vertices us", "copy us",
                "line us", "floor us", "line/floor");
    for (const std::uint32_t size : {128u, 2048u, 16384u}) {
        const std::size_t vertexCount = size - 1;
        const std::size_t bytes = vertexCount * sizeof(TColorVertex);
        std::vector<float> values(size, 0.0f);
        FetchFFTData(noBass, request, values);
        std::vector<TColorVertex> vertexes(vertexCount);
        std::vector<TColorVertex> gpuSide(vertexCount); // stands in for the mapped buffer

        const double fetch = CpuMicrosPerCall([&](long) {
            std::vector<TColorVertex> block(vertexCount);
            std::vector<float> frame(size, 0.0f);
            FetchFFTData(noBass, request, frame);
        });
        const double vertices =
            CpuMicrosPerCall([&](long) { BuildSpectrumVertices(values, 1.0, kSpectrumYellowRed, false, vertexes); });
        const double copy = CpuMicrosPerCall([&](long) { std::memcpy(gpuSide.data(), vertexes.data(), bytes); });
        const double line = CpuMicrosPerCall([&](long) {
            std::vector<TColorVertex> block(vertexCount);
            std::vector<float> frame(size, 0.0f);
            FetchFFTData(noBass, request, frame);
            BuildSpectrumVertices(frame, 1.0, kSpectrumYellowRed, false, block);
            std::memcpy(gpuSide.data(), block.data(), bytes);
        });
        // The floor: the same bytes written, from a block that changes as a frame's would.
        const double floor = CpuMicrosPerCall([&](long call) {
            vertexes[static_cast<std::size_t>(call) % vertexCount].y = static_cast<float>(call);
            std::memcpy(gpuSide.data(), vertexes.data(), bytes);
        });
        std::printf("%8u %10zu %12.2f %12.2f %12.2f %12.2f %12.2f %8.1f\n", size, bytes, fetch, vertices, copy, line, floor,
                    line / floor);
        if (gpuSide[0].y < -1.0f) std::printf("!"); // keeps the copies
    }
    return 0;
}
