// Figures, not a test. The CPU cost of one frame's spectrum line at FFT sizes 128, 2048 and 16384
// as a frame spends it in the portable core (the view's FFT block reused, zeroed and filled by a
// host callback, the vertices built), against the floor of writing the same bytes: a plain copy
// of the vertex block. Steps: fetch, vertices (into the kept block), copy (the block copied where
// the GPU buffer would take it: only frames with the logarithmic axis or history do that); the
// whole line is fetch and vertices built straight into the GPU buffer's stand-in, as a frame
// builds the plain line. Every row is measured in one go, so its ratio compares figures of the
// same moment.
//
// The host callback copies a prepared frame and moves a peak in it: what a host spends making
// its frame is its own cost, not the line's.
//
// The table's vertices are built with the fastest wide block this processor runs. After it, one
// line per FFT size and kind of block the processor runs gives the vertices' cost with that kind,
// so that slower kinds are measured on a processor that would not choose them:
//   vertices-by-kind FFT_SIZE KIND US   (KIND: avx512, avx2 or one-at-a-time)
//
// Usage: ondavix_line_benchmark [SECONDS]   CPU seconds per figure, 0.5 unless given
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "BenchmarkTiming.h"
#include "audio/BassApi.h"
#include "audio/FrameFetch.h"
#include "scene/FrequencyLineMesh.h"
#include "scene/WideLineBlock.h"

namespace {

using namespace ondavix;
using namespace ondavix::bench;

double secondsPerFigure = 0.5;

// The kind's name as one word, for the figures' lines.
const char* KindWord(WideBlockKind kind)
{
    switch (kind) {
    case WideBlockKind::Avx2:
        return "avx2";
    case WideBlockKind::Avx512:
        return "avx512";
    case WideBlockKind::None:
        break;
    }
    return "one-at-a-time";
}

// A frame of size values as the table's host gives it, for the figures per kind.
std::vector<float> SlopeFrame(std::uint32_t size)
{
    std::vector<float> values(size);
    for (std::uint32_t i = 0; i < size; ++i) values[i] = 0.5f / static_cast<float>(1 + i);
    values[size / 3] += 0.8f;
    return values;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1) secondsPerFigure = std::clamp(std::atof(argv[1]), 0.01, 10.0);
    const BassApi noBass;
    FetchRequest request;
    request.callback = MovingFrame;
    std::printf("%8s %10s %12s %12s %12s %12s %12s %8s\n", "FFT size", "bytes", "fetch us", "vertices us", "copy us",
                "line us", "floor us", "line/floor");
    for (const std::uint32_t size : {128u, 2048u, 16384u}) {
        const std::size_t vertexCount = size - 1;
        const std::size_t bytes = vertexCount * sizeof(TColorVertex);
        PrepareSlope(size);
        // The view's blocks, kept from frame to frame as the view keeps them.
        std::vector<float> values(size, 0.0f);
        std::vector<TColorVertex> vertexes(vertexCount);
        std::vector<TColorVertex> gpuSide(vertexCount); // stands in for the mapped buffer
        FetchFFTData(noBass, request, values);

        const auto fetch = [&] {
            std::fill(values.begin(), values.end(), 0.0f);
            FetchFFTData(noBass, request, values);
        };
        const double fetchMicros = CpuMicrosPerCall(secondsPerFigure, [&](long) { fetch(); });
        const double vertices =
            CpuMicrosPerCall(secondsPerFigure, [&](long) { BuildSpectrumVertices(values, 1.0, kSpectrumYellowRed, vertexes); });
        const double copy = CpuMicrosPerCall(secondsPerFigure, [&](long) { std::memcpy(gpuSide.data(), vertexes.data(), bytes); });
        // As a frame builds the plain line: straight into the buffer the GPU reads.
        const double line = CpuMicrosPerCall(secondsPerFigure, [&](long) {
            fetch();
            BuildSpectrumVertices(values, 1.0, kSpectrumYellowRed, gpuSide);
        });
        // The floor: the same bytes written, from a block that changes as a frame's would.
        const double floor = CpuMicrosPerCall(secondsPerFigure, [&](long call) {
            vertexes[static_cast<std::size_t>(call) % vertexCount].y = static_cast<float>(call);
            std::memcpy(gpuSide.data(), vertexes.data(), bytes);
        });
        std::printf("%8u %10zu %12.2f %12.2f %12.2f %12.2f %12.2f %8.1f\n", size, bytes, fetchMicros, vertices, copy,
                    line, floor, line / floor);
        if (gpuSide[0].y < -1.0f) std::printf("!"); // keeps the copies
    }

    std::printf("\nvertices us by kind of wide block (the table above takes %s):\n", KindWord(BestWideBlock()));
    for (const std::uint32_t size : {128u, 2048u, 16384u}) {
        const std::vector<float> values = SlopeFrame(size);
        std::vector<TColorVertex> vertexes(size - 1);
        for (const WideBlockKind kind : {WideBlockKind::Avx512, WideBlockKind::Avx2, WideBlockKind::None}) {
            if (!WideBlockRuns(kind)) {
                std::printf("vertices-by-kind %8u %-14s not run: this processor lacks it\n", size, KindWord(kind));
                continue;
            }
            const double micros = CpuMicrosPerCall(secondsPerFigure,
                [&](long) { BuildSpectrumVertices(kind, values, 1.0, kSpectrumYellowRed, vertexes); });
            std::printf("vertices-by-kind %8u %-14s %12.2f\n", size, KindWord(kind), micros);
        }
    }
    return 0;
}
