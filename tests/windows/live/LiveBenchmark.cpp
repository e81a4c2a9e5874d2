// Figures, not a test. Prints:
//  1. the CPU cost of one frame's spectrum line at FFT sizes 128, 2048 and 16384, step by step as a
//     frame does it (fetch from a host callback into a fresh buffer, vertices, upload into the
//     dynamic vertex buffer with discard), against the floor of writing the same bytes: a plain
//     copy of the vertex block into host memory and into the mapped buffer;
//  2. frames per second and CPU per frame of one live view, and of eight views at once.
//
// Usage: ondavix_live_benchmark [seconds per view run, default 5]
#include <windows.h>

#include <d3d11.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "HostWindow.h"
#include "LiveHarness.h"
#include "audio/BassApi.h"
#include "audio/FrameFetch.h"
#include "ondavix/OndavixDefs.h"
#include "scene/SpectrumMesh.h"
#include "view/Tavorin.h"
#include "widgets/Win32ViewWindows.h"

namespace {

using namespace ondavix;
using namespace ondavix::test;
using Clock = std::chrono::steady_clock;

// A frame that changes every call, as real audio does: a falling slope with a moving peak.
std::int32_t ONDAVIX_CALL MovingFrame(t_Tavorin_Display, float* data, std::int32_t count)
{
    static thread_local std::uint32_t frame = 0;
    ++frame;
    const std::int32_t peak = count > 0 ? static_cast<std::int32_t>(frame % static_cast<std::uint32_t>(count)) : 0;
    for (std::int32_t i = 0; i < count; ++i) {
        data[i] = 0.5f / static_cast<float>(1 + i) + (i == peak ? 0.8f : 0.0f);
    }
    return 1;
}

// CPU time of the calling thread, in 100 ns units.
std::uint64_t ThreadCpu()
{
    FILETIME creation, exit, kernel, user;
    GetThreadTimes(GetCurrentThread(), &creation, &exit, &kernel, &user);
    auto ticks = [](const FILETIME& t) { return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
    return ticks(kernel) + ticks(user);
}

// CPU time of the whole process as Linux counts it (Wine's threads and the Mesa rasterizer's own
// threads alike), in seconds; negative when /proc cannot be read.
double LinuxProcessCpuSeconds()
{
    const HANDLE file = CreateFileW(L"Z:\\proc\\self\\stat", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1.0;
    char text[1024] = {};
    DWORD read = 0;
    ReadFile(file, text, sizeof text - 1, &read, nullptr);
    CloseHandle(file);
    // Fields 14 and 15 (utime, stime) come after the command name in parentheses.
    const char* p = std::strrchr(text, ')');
    if (!p) return -1.0;
    unsigned long long utime = 0, stime = 0;
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2) return -1.0;
    return static_cast<double>(utime + stime) / 100.0; // USER_HZ is 100 on Linux
}

// CPU time of the process as Windows reports it, in seconds.
double WindowsProcessCpuSeconds()
{
    FILETIME creation, exit, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user);
    auto ticks = [](const FILETIME& t) { return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;
}

struct StepCost {
    double fetch = 0, vertices = 0, upload = 0, copyHost = 0, copyMapped = 0; // microseconds per frame
};

// One frame's line, step by step, repeated; wall time per step (the loop runs on one thread that
// does nothing else, so on an idle core wall time is CPU time; the thread's CPU time is printed too).
void BenchmarkLine(IRenderer& renderer, std::uint32_t fftSize, const BassApi& noBass)
{
    const std::size_t vertexCount = fftSize - 1;
    const std::size_t bytes = vertexCount * sizeof(TColorVertex);
    std::vector<TColorVertex> first(vertexCount);
    VertexBufferRef buffer = renderer.CreateDynamicVertexBuffer(first);
    if (!buffer) {
        std::printf("  FFT %5u: no vertex buffer\n", fftSize);
        return;
    }
    auto* context = static_cast<ID3D11DeviceContext*>(renderer.DeviceContext());
    // The raw buffer behind the seam, for the mapped-copy floor.
    D3D11_BUFFER_DESC desc{};
    desc.ByteWidth = static_cast<UINT>(bytes);
    desc.Usage = D3D11_USAGE_DYNAMIC;
    desc.BindFlags = D3D11_BIND_VERTEX_BUFFER;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    ID3D11Buffer* raw = nullptr;
    static_cast<ID3D11Device*>(renderer.Device())->CreateBuffer(&desc, nullptr, &raw);

    FetchRequest request;
    request.callback = MovingFrame;
    request.fftFlag = 0x80000004u;

    // Enough frames for a steady figure at every size: about as many values in all.
    const int frames = static_cast<int>(std::clamp<std::uint32_t>(8'000'000u / fftSize, 200u, 20000u));
    StepCost cost;
    std::vector<TColorVertex> source(vertexCount);
    std::vector<TColorVertex> hostCopy(vertexCount);
    auto micros = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };

    const std::uint64_t cpuStart = ThreadCpu();
    const auto lineStart = Clock::now();
    for (int f = 0; f < frames; ++f) {
        const auto t0 = Clock::now();
        // As a frame does it: both blocks allocated afresh, the buffer zero-filled.
        std::vector<TColorVertex> vertexes(vertexCount);
        std::vector<float> values(fftSize, 0.0f);
        FetchFFTData(noBass, request, values);
        const auto t1 = Clock::now();
        BuildSpectrumVertices(values, 1.0, kSpectrumYellowRed, false, vertexes);
        const auto t2 = Clock::now();
        renderer.WriteDynamicVertexBuffer(*buffer, vertexes);
        const auto t3 = Clock::now();
        cost.fetch += micros(t1 - t0);
        cost.vertices += micros(t2 - t1);
        cost.upload += micros(t3 - t2);
    }
    const auto lineWall = Clock::now() - lineStart;
    const double lineCpu = static_cast<double>(ThreadCpu() - cpuStart) / 10.0; // microseconds

    for (int f = 0; f < frames; ++f) {
        source[static_cast<std::size_t>(f) % vertexCount].y = static_cast<float>(f);
        const auto t0 = Clock::now();
        std::memcpy(hostCopy.data(), source.data(), bytes);
        const auto t1 = Clock::now();
        cost.copyHost += micros(t1 - t0);
        if (raw) {
            D3D11_MAPPED_SUBRESOURCE mapped{};
            const auto t2 = Clock::now();
            if (SUCCEEDED(context->Map(raw, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) {
                std::memcpy(mapped.pData, source.data(), bytes);
                context->Unmap(raw, 0);
            }
            cost.copyMapped += micros(Clock::now() - t2);
        }
    }
    if (hostCopy[0].y < -1.0f) std::printf("!"); // keeps the copies
    if (raw) raw->Release();

    const double n = frames;
    std::printf("  FFT %5u (%6zu bytes, %5d frames): fetch %8.2f  vertices %8.2f  upload %8.2f  = line %8.2f us"
                " (thread CPU %8.2f us)  |  floor: memcpy %7.2f us, map+memcpy+unmap %7.2f us\n",
                fftSize, bytes, frames, cost.fetch / n, cost.vertices / n, cost.upload / n,
                micros(lineWall) / n, lineCpu / n, cost.copyHost / n, cost.copyMapped / n);
}

void LineCosts()
{
    std::printf("Line cost per frame (one thread, real Direct3D device under Wine):\n");
    HostWindow host(320, 240);
    CapturingRendererFactory factory;
    std::unique_ptr<IRenderer> renderer = factory.Create(host.Handle(), 320, 240, 4);
    BassApi noBass;
    for (std::uint32_t size : {128u, 2048u, 16384u}) BenchmarkLine(*renderer, size, noBass);
}

// Views in one host window, tiled; each fed by the moving frame through the C callback.
void ViewRates(int viewCount, double seconds)
{
    const int columns = viewCount == 1 ? 1 : 4;
    const int rows = (viewCount + columns - 1) / columns;
    constexpr int kViewWidth = 400;
    constexpr int kViewHeight = 300;
    HostWindow host(columns * kViewWidth, rows * kViewHeight);
    CapturingRendererFactory factory;
    BassApi noBass;
    std::vector<std::unique_ptr<TTavorin>> views;
    for (int i = 0; i < viewCount; ++i) {
        TavorinPlatform platform;
        platform.createWindows = [&host](IViewWindowEvents& events) { return CreateViewWindows(host.Handle(), events); };
        platform.rendererFactory = &factory;
        platform.bass = &noBass;
        auto view = std::make_unique<TTavorin>(platform);
        view->SetCallbackOnNeedFFTData(MovingFrame);
        view->Windows().SetViewBounds({(i % columns) * kViewWidth, (i / columns) * kViewHeight, kViewWidth, kViewHeight});
        view->Windows().ShowView();
        view->StartRendering();
        views.push_back(std::move(view));
    }
    // Warm-up, then the measured run; the host thread keeps pumping messages meanwhile.
    PumpUntil([] { return false; }, std::chrono::milliseconds(500));
    const std::uint64_t presents0 = factory.Presents();
    const double linux0 = LinuxProcessCpuSeconds();
    const double windows0 = WindowsProcessCpuSeconds();
    const auto start = Clock::now();
    PumpUntil([] { return false; }, std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double frames = static_cast<double>(factory.Presents() - presents0);
    const double linuxCpu = LinuxProcessCpuSeconds() - linux0;
    const double windowsCpu = WindowsProcessCpuSeconds() - windows0;
    views.clear();

    std::printf("  %d view(s), %dx%d each, %.1f s: %.0f frames, %.1f frames/s per view, %.1f frames/s in all\n",
                viewCount, kViewWidth, kViewHeight, wall, frames, frames / wall / viewCount, frames / wall);
    if (frames > 0) {
        std::printf("    CPU per frame: %.2f ms whole process as Linux counts it (%s), %.2f ms as Windows reports it;"
                    " CPU load %.2f cores\n",
                    linuxCpu >= 0 ? linuxCpu * 1000.0 / frames : -1.0, linuxCpu >= 0 ? "incl. llvmpipe threads" : "n/a",
                    windowsCpu * 1000.0 / frames, (linuxCpu >= 0 ? linuxCpu : windowsCpu) / wall);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::max(0.5, std::atof(argv[1])) : 5.0;
    try {
        LineCosts();
        std::printf("Live views (frames counted at Present; each render thread sleeps 10 ms between frames):\n");
        ViewRates(1, seconds);
        ViewRates(8, seconds);
    } catch (const std::exception& e) {
        std::printf("benchmark failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
