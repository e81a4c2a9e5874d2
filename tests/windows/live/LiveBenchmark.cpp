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
#include "scene/FrequencyLineMesh.h"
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

// Reads a small Linux file through Wine's Z: drive.
std::string ReadLinuxFile(const std::wstring& path)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    char text[1024] = {};
    DWORD read = 0;
    ReadFile(file, text, sizeof text - 1, &read, nullptr);
    CloseHandle(file);
    return text;
}

// A process's /proc/<pid>/stat line. ("Z:\\proc\\self" would name the wineserver: Wine resolves
// that link there.)
std::string ReadProcStat(const std::wstring& pid) { return ReadLinuxFile(L"Z:\\proc\\" + pid + L"\\stat"); }

// The Linux process that runs this program: the one /proc entry named after it (the kernel keeps
// 15 characters of the name). Empty when there is not exactly one.
std::wstring FindOwnLinuxPid()
{
    WIN32_FIND_DATAW entry{};
    const HANDLE find = FindFirstFileW(L"Z:\\proc\\*", &entry);
    if (find == INVALID_HANDLE_VALUE) return {};
    std::wstring found;
    int matches = 0;
    do {
        if (entry.cFileName[0] < L'0' || entry.cFileName[0] > L'9') continue;
        if (ReadProcStat(entry.cFileName).find("(ondavix_live_be)") != std::string::npos) {
            found = entry.cFileName;
            ++matches;
        }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return matches == 1 ? found : std::wstring{};
}

// CPU time of the whole process as Linux counts it (Wine's threads and the Mesa rasterizer's own
// threads alike), in seconds; negative when it cannot be read.
double LinuxProcessCpuSeconds()
{
    static const std::wstring pid = FindOwnLinuxPid();
    if (pid.empty()) return -1.0;
    const std::string text = ReadProcStat(pid);
    // Fields 14 and 15 (utime, stime) come after the command name in parentheses.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return -1.0;
    unsigned long long utime = 0, stime = 0;
    if (std::sscanf(text.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2) {
        return -1.0;
    }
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

struct Figure {
    double wallMicros = 0; // per frame
    double cpuMicros = 0;  // this thread's CPU per frame
    long frames = 0;
};

// Runs body(frame) until this thread has spent half a second of CPU on it (at least 50 frames,
// at most 20 s): the thread CPU clock under Wine ticks in 10 ms steps.
template <typename Body>
Figure Measure(Body&& body)
{
    const std::uint64_t cpuStart = ThreadCpu();
    const auto wallStart = Clock::now();
    long frames = 0;
    for (;;) {
        for (int k = 0; k < 16; ++k) body(frames++);
        const std::uint64_t cpu = ThreadCpu() - cpuStart;
        if ((frames >= 50 && cpu >= 5'000'000) || Clock::now() - wallStart > std::chrono::seconds(20)) break;
    }
    Figure figure;
    figure.frames = frames;
    figure.wallMicros = std::chrono::duration<double, std::micro>(Clock::now() - wallStart).count() / frames;
    figure.cpuMicros = static_cast<double>(ThreadCpu() - cpuStart) / 10.0 / frames;
    return figure;
}

void PrintFigure(const char* name, const Figure& figure)
{
    std::printf("    %-34s %10.2f us CPU  %10.2f us wall  (%ld frames)\n", name, figure.cpuMicros, figure.wallMicros, figure.frames);
}

// One frame's line, step by step and whole, as a frame does it; then the floor of the same bytes.
void BenchmarkLine(IRenderer& renderer, std::uint32_t fftSize, const BassApi& noBass)
{
    const std::size_t vertexCount = fftSize - 1;
    const std::size_t bytes = vertexCount * sizeof(TColorVertex);
    std::printf("  FFT size %u: %zu vertices, %zu bytes\n", fftSize, vertexCount, bytes);
    std::vector<TColorVertex> vertexes(vertexCount);
    VertexBufferRef buffer = renderer.CreateDynamicVertexBuffer(vertexes);
    if (!buffer) {
        std::printf("    no vertex buffer\n");
        return;
    }
    FetchRequest request;
    request.callback = MovingFrame;
    std::vector<float> values(fftSize, 0.0f);
    FetchFFTData(noBass, request, values);

    // The frame allocates both blocks afresh, the FFT buffer zero-filled, and asks the source.
    PrintFigure("fetch (allocations + callback)", Measure([&](long) {
        std::vector<TColorVertex> block(vertexCount);
        std::vector<float> frame(fftSize, 0.0f);
        FetchFFTData(noBass, request, frame);
    }));
    PrintFigure("vertices", Measure([&](long) { BuildSpectrumVertices(values, 1.0, kSpectrumYellowRed, false, vertexes); }));
    PrintFigure("upload (map discard, copy, unmap)", Measure([&](long) { renderer.WriteDynamicVertexBuffer(*buffer, vertexes); }));
    PrintFigure("whole line", Measure([&](long) {
        std::vector<TColorVertex> block(vertexCount);
        std::vector<float> frame(fftSize, 0.0f);
        FetchFFTData(noBass, request, frame);
        BuildSpectrumVertices(frame, 1.0, kSpectrumYellowRed, false, block);
        renderer.WriteDynamicVertexBuffer(*buffer, block);
    }));

    std::vector<TColorVertex> hostCopy(vertexCount);
    PrintFigure("floor: memcpy of the block", Measure([&](long frame) {
        vertexes[static_cast<std::size_t>(frame) % vertexCount].y = static_cast<float>(frame);
        std::memcpy(hostCopy.data(), vertexes.data(), bytes);
    }));
    if (hostCopy[0].y < -1.0f) std::printf("!"); // keeps the copies

    auto* device = static_cast<ID3D11Device*>(renderer.Device());
    auto* context = static_cast<ID3D11DeviceContext*>(renderer.DeviceContext());
    D3D11_BUFFER_DESC desc{};
    desc.ByteWidth = static_cast<UINT>(bytes);
    desc.Usage = D3D11_USAGE_DYNAMIC;
    desc.BindFlags = D3D11_BIND_VERTEX_BUFFER;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    ID3D11Buffer* raw = nullptr;
    if (SUCCEEDED(device->CreateBuffer(&desc, nullptr, &raw))) {
        PrintFigure("floor: map discard + memcpy + unmap", Measure([&](long) {
            D3D11_MAPPED_SUBRESOURCE mapped{};
            if (SUCCEEDED(context->Map(raw, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) {
                std::memcpy(mapped.pData, vertexes.data(), bytes);
                context->Unmap(raw, 0);
            }
        }));
        raw->Release();
    }
}

void LineCosts()
{
    std::printf("Line cost per frame (one thread, the real Direct3D device under Wine; CPU is this thread's):\n");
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
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const std::string load = ReadLinuxFile(L"Z:\\proc\\loadavg");
    std::printf("Machine: %lu logical processors, load average %s\n", system.dwNumberOfProcessors,
                load.empty() ? "unknown" : load.substr(0, load.find(' ', load.find(' ', load.find(' ') + 1) + 1)).c_str());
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
