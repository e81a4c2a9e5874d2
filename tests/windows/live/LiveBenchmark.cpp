// Figures, not a test. Prints:
//  1. the CPU cost of one frame's spectrum line at FFT sizes 128, 2048 and 16384, step by step (the
//     view's reused FFT block zeroed and filled by a host callback, vertices, the block's upload
//     into the dynamic vertex buffer with discard) and whole as a frame does it for the plain line
//     (fetch, vertices built straight into the mapped buffer), against the floor of writing the
//     same bytes: a plain copy of the vertex block into host memory and into the mapped buffer;
//  2. frames per second and CPU per frame of one live view, and of eight views at once, each next
//     to a bare device doing the same drawing without any of the view's code: the same shader
//     programs, a clear, the grid's 26 vertices, a line strip of the same length refilled with
//     map/discard, present, then the same 10 ms sleep. The difference is the view's own cost.
//
// Lines starting with '@' carry the figures for tools/bench.
//
// Usage: ondavix_live_benchmark [seconds per view run, default 5]
//        ondavix_live_benchmark --memory N   only the memory of N views
#include <windows.h>

#include <d3d11.h>
#include <psapi.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <wrl/client.h>

#include <atomic>
#include <functional>
#include <map>
#include <stdexcept>
#include <thread>

#include "FrameParts.h"
#include "HostWindow.h"
#include "LinuxProcessCpu.h"
#include "LiveHarness.h"
#include "audio/BassApi.h"
#include "audio/FrameFetch.h"
#include "ondavix/OndavixDefs.h"
#include "d3d/D3DRendererBackend.h"
#include "d3d/DeviceMemoryCount.h"
#include "d3d/TavShader.h"
#include "scene/FrameTransforms.h"
#include "scene/FrequencyLineMesh.h"
#include "scene/GridMesh.h"
#include "view/Tavorin.h"
#include "view/FramePause.h"
#include "view/ThreadName.h"
#include "widgets/Win32ViewWindows.h"

namespace {

using namespace ondavix;
using namespace ondavix::test;
using Clock = std::chrono::steady_clock;
using Microsoft::WRL::ComPtr;

// A frame that changes every call, as real audio does: a falling slope with a moving peak. The
// host copies a prepared frame: what a host spends making its frame is its own cost.
constexpr std::uint32_t kLargestFrame = 16384;
const std::vector<float>& PreparedSlope()
{
    static const std::vector<float> slope = [] {
        std::vector<float> values(kLargestFrame);
        for (std::uint32_t i = 0; i < kLargestFrame; ++i) values[i] = 0.5f / static_cast<float>(1 + i);
        return values;
    }();
    return slope;
}

std::int32_t ONDAVIX_CALL MovingFrame(t_Tavorin_Display, float* data, std::int32_t count)
{
    static thread_local std::uint32_t frame = 0;
    ++frame;
    if (count <= 0) return 1;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), kLargestFrame);
    std::memcpy(data, PreparedSlope().data(), n * sizeof(float));
    data[frame % n] += 0.8f;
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

    // The view keeps both blocks while the size stays; each frame zeroes the FFT block and asks the
    // source.
    const auto fetch = [&] {
        std::fill(values.begin(), values.end(), 0.0f);
        FetchFFTData(noBass, request, values);
    };
    const Figure fetchFigure = Measure([&](long) { fetch(); });
    PrintFigure("fetch (zero + callback)", fetchFigure);
    const Figure verticesFigure =
        Measure([&](long) { BuildSpectrumVertices(values, 1.0, kSpectrumYellowRed, vertexes); });
    PrintFigure("vertices", verticesFigure);
    // The block's upload is what a frame with the logarithmic axis or history adds; the plain line
    // is built straight into the mapped buffer, as the whole line below does.
    const Figure uploadFigure = Measure([&](long) { renderer.WriteDynamicVertexBuffer(*buffer, vertexes); });
    PrintFigure("upload of the block (map discard, copy, unmap)", uploadFigure);
    const Figure wholeFigure = Measure([&](long) {
        fetch();
        renderer.FillDynamicVertexBuffer(*buffer, vertexes.size(), [&](std::span<TColorVertex> mapped) {
            BuildSpectrumVertices(values, 1.0, kSpectrumYellowRed, mapped);
        });
    });
    PrintFigure("whole line", wholeFigure);

    std::vector<TColorVertex> hostCopy(vertexCount);
    const Figure memcpyFigure = Measure([&](long frame) {
        vertexes[static_cast<std::size_t>(frame) % vertexCount].y = static_cast<float>(frame);
        std::memcpy(hostCopy.data(), vertexes.data(), bytes);
    });
    PrintFigure("floor: memcpy of the block", memcpyFigure);
    if (hostCopy[0].y < -1.0f) std::printf("!"); // keeps the copies

    auto* device = static_cast<ID3D11Device*>(renderer.Device());
    auto* context = static_cast<ID3D11DeviceContext*>(renderer.DeviceContext());
    D3D11_BUFFER_DESC desc{};
    desc.ByteWidth = static_cast<UINT>(bytes);
    desc.Usage = D3D11_USAGE_DYNAMIC;
    desc.BindFlags = D3D11_BIND_VERTEX_BUFFER;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    ID3D11Buffer* raw = nullptr;
    Figure mapFigure;
    if (SUCCEEDED(device->CreateBuffer(&desc, nullptr, &raw))) {
        mapFigure = Measure([&](long) {
            D3D11_MAPPED_SUBRESOURCE mapped{};
            if (SUCCEEDED(context->Map(raw, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) {
                std::memcpy(mapped.pData, vertexes.data(), bytes);
                context->Unmap(raw, 0);
            }
        });
        PrintFigure("floor: map discard + memcpy + unmap", mapFigure);
        raw->Release();
    }
    std::printf("@ line %u %.3f %.3f %.3f %.3f %.3f %.3f\n", fftSize, fetchFigure.cpuMicros, verticesFigure.cpuMicros,
                uploadFigure.cpuMicros, wholeFigure.cpuMicros, memcpyFigure.cpuMicros, mapFigure.cpuMicros);
}

void LineCosts()
{
    std::printf("Line cost per frame (one thread, the real Direct3D device under Wine; CPU is this thread's):\n");
    HostWindow host(320, 240);
    CapturingRendererFactory factory;
    std::unique_ptr<IRenderer> renderer = factory.Create(host.Handle(), 320, 240, 4);
    BassApi noBass;
    for (std::uint32_t size : {128u, 2048u, 4096u, 16384u}) BenchmarkLine(*renderer, size, noBass);
}

constexpr int kViewWidth = 400;
constexpr int kViewHeight = 300;

// A view in the host window at `bounds`, shown, fed by the moving frame through the C callback.
std::unique_ptr<TTavorin> MakeBenchmarkView(HostWindow& host, IRendererFactory& factory, const BassApi& noBass,
                                            const Bounds& bounds)
{
    TavorinPlatform platform;
    platform.createWindows = [&host](IViewWindowEvents& events) { return CreateViewWindows(host.Handle(), events); };
    platform.rendererFactory = &factory;
    platform.bass = &noBass;
    auto view = std::make_unique<TTavorin>(platform);
    view->SetCallbackOnNeedFFTData(MovingFrame);
    view->Windows().SetViewBounds(bounds);
    view->Windows().ShowView();
    return view;
}

// What 64 lines of history add to a frame at 4096 values: one view drawn by this thread, frame by
// frame, without and with the history. The difference is the line written into the ring and the
// 64 draws handed to Direct3D; the rasteriser's work runs on Wine's threads and is not counted here.
void HistoryCost()
{
    constexpr std::uint32_t kFourThousandValues = 0x80000005u;
    constexpr int kLines = 64;
    std::printf("History cost per frame (one view drawn by this thread, 4096 values; CPU is this thread's):\n");
    HostWindow host(kViewWidth, kViewHeight);
    CapturingRendererFactory factory;
    BassApi noBass;
    const std::unique_ptr<TTavorin> owned = MakeBenchmarkView(host, factory, noBass, {0, 0, kViewWidth, kViewHeight});
    TTavorin& view = *owned;
    view.SetAutomaticRendering(false);
    view.SetBASSFFTFlag(kFourThousandValues);
    if (!view.D3DInit()) throw std::runtime_error("the view has no renderer");
    const Figure plain = Measure([&](long) { view.Render(); });
    PrintFigure("frame without history", plain);
    // One line behind the newest costs what the history's own calls cost; more lines add the
    // rasteriser's work, which this thread waits for inside Wine's Direct3D (spinning, so it
    // counts as its CPU).
    Figure history;
    for (const int lines : {1, 8, kLines}) {
        ViewOptions options;
        options.historyLines = lines;
        view.SetOptions(options);
        history = Measure([&](long) { view.Render(); });
        const std::string name = "frame with " + std::to_string(lines) + " line(s) of history";
        PrintFigure(name.c_str(), history);
        std::printf("@ history-lines 4096 %d %.3f %.3f %.1f\n", lines, plain.cpuMicros, history.cpuMicros,
                    history.wallMicros);
    }
    std::printf("    64 lines add %.2f us CPU a frame\n", history.cpuMicros - plain.cpuMicros);
}

struct Tiling {
    int columns;
    int rows;
};

Tiling TileViews(int viewCount)
{
    const int columns = viewCount == 1 ? 1 : 4;
    return {columns, (viewCount + columns - 1) / columns};
}

// Where one frame's CPU goes, in microseconds per frame presented: the render threads' wall time
// split into the view's own work, the Direct3D calls and Present, then the CPU of each group of
// threads as Linux counts it (see ThreadGroupCpuNs), and the process in all. Printed as
// '@ parts <kind> <views> <part> <us>' lines for tools/bench.
void PrintFrameParts(const char* kind, int viewCount, double frames, const FramePartTimes::Snapshot& times,
                     const std::map<std::string, double>& before, const std::map<std::string, double>& after,
                     double processCpuSeconds)
{
    if (frames <= 0 || times.frames <= 0) return;
    const double perFrame = 1.0 / 1000.0 / times.frames; // ns over the frames the timers saw -> us a frame
    std::vector<std::pair<std::string, double>> parts = {
        {"render-own", (times.frameNs - times.direct3dNs - times.presentNs) * perFrame},
        {"render-direct3d", times.direct3dNs * perFrame},
        {"render-present", times.presentNs * perFrame},
    };
    std::printf("    one frame, us: render thread wall time: own work %.0f, Direct3D calls %.0f, Present %.0f\n",
                parts[0].second, parts[1].second, parts[2].second);
    std::printf("    CPU by thread, us a frame:");
    for (const auto& [group, ns] : after) {
        const auto start = before.find(group);
        const double us = (ns - (start == before.end() ? 0.0 : start->second)) / 1000.0 / frames;
        std::printf(" %s %.0f", group.c_str(), us);
        parts.emplace_back(group, us);
    }
    std::printf("%s\n", after.empty() ? " (not readable here)" : "");
    if (processCpuSeconds >= 0) parts.emplace_back("process", processCpuSeconds * 1e6 / frames);
    for (const auto& [part, us] : parts) std::printf("@ parts %s %d %s %.1f\n", kind, viewCount, part.c_str(), us);
}

// Frames presented and CPU spent over `seconds` while the host thread pumps messages, after half a
// second of warm-up; prints the figures and an '@ views' line for tools/bench, then where a frame's
// CPU goes.
void MeasureRate(const char* kind, int viewCount, double seconds, const std::function<std::uint64_t()>& presents,
                 const FramePartTimes& parts)
{
    PumpUntil([] { return false; }, std::chrono::milliseconds(500));
    const std::uint64_t presents0 = presents();
    const FramePartTimes::Snapshot parts0 = parts.Take();
    const std::map<std::string, double> threads0 = ThreadGroupCpuNs();
    const double linux0 = LinuxProcessCpuSeconds();
    const double windows0 = WindowsProcessCpuSeconds();
    const auto start = Clock::now();
    PumpUntil([] { return false; }, std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double frames = static_cast<double>(presents() - presents0);
    const double linuxCpu = LinuxProcessCpuSeconds() - linux0;
    const double windowsCpu = WindowsProcessCpuSeconds() - windows0;
    const std::map<std::string, double> threads1 = ThreadGroupCpuNs();
    const FramePartTimes::Snapshot parts1 = parts.Take();
    const double cpu = linuxCpu >= 0 ? linuxCpu : windowsCpu;

    std::printf("  %s, %d view(s), %dx%d each, %.1f s: %.0f frames, %.1f frames/s per view, %.1f frames/s in all\n", kind,
                viewCount, kViewWidth, kViewHeight, wall, frames, frames / wall / viewCount, frames / wall);
    if (frames > 0) {
        std::printf("    CPU per frame: %.2f ms whole process as Linux counts it (%s), %.2f ms as Windows reports it;"
                    " CPU load %.2f cores\n",
                    linuxCpu >= 0 ? linuxCpu * 1000.0 / frames : -1.0, linuxCpu >= 0 ? "incl. rasterizer threads" : "n/a",
                    windowsCpu * 1000.0 / frames, cpu / wall);
        std::printf("@ views %s %d %.3f %.4f %.3f\n", kind, viewCount, frames / wall / viewCount, cpu * 1000.0 / frames,
                    cpu / wall);
        PrintFrameParts(kind, viewCount, frames, parts1 - parts0, threads0, threads1, linuxCpu);
    }
}

thread_local std::chrono::steady_clock::time_point frameStart;

// Views in one host window, tiled; each fed by the moving frame through the C callback.
void ViewRates(int viewCount, double seconds)
{
    const Tiling tiles = TileViews(viewCount);
    HostWindow host(tiles.columns * kViewWidth, tiles.rows * kViewHeight);
    CapturingRendererFactory factory;
    FramePartTimes parts;
    TimedRendererFactory timed(factory, parts);
    BassApi noBass;
    std::vector<std::unique_ptr<TTavorin>> views;
    for (int i = 0; i < viewCount; ++i) {
        auto view = MakeBenchmarkView(host, timed, noBass,
                                      {(i % tiles.columns) * kViewWidth, (i / tiles.columns) * kViewHeight, kViewWidth, kViewHeight});
        // A frame runs from the view's before-render event to its after-render event, on its thread.
        view->SetBeforeD3DRender([](TTavorin&) { frameStart = std::chrono::steady_clock::now(); });
        view->SetAfterD3DRender([&parts](TTavorin&) {
            parts.frameNs += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - frameStart).count();
            ++parts.frames;
        });
        view->StartRendering();
        views.push_back(std::move(view));
    }
    MeasureRate("ondavix", viewCount, seconds, [&factory] { return factory.Presents(); }, parts);
    views.clear();
}

// The intervals between one view's presented frames, paced as `options` say, over `seconds`: median,
// 99th percentile and maximum, in ms (from the end of one frame's Present to the end of the next).
void PresentIntervals(const char* pacing, int frameRateLimit, bool vsync, double seconds)
{
    HostWindow host(kViewWidth, kViewHeight);
    const auto factory = CreateD3DRendererFactory();
    BassApi noBass;
    auto view = MakeBenchmarkView(host, *factory, noBass, {0, 0, kViewWidth, kViewHeight});
    ViewOptions options = view->Options();
    options.frameRateLimit = frameRateLimit;
    options.vsync = vsync;
    view->SetOptions(options);
    std::vector<Clock::time_point> presented;
    presented.reserve(static_cast<std::size_t>(seconds * 2000) + 64);
    std::atomic<bool> recording{false};
    view->SetAfterD3DRender([&](TTavorin&) {
        if (recording.load() && presented.size() < presented.capacity()) presented.push_back(Clock::now());
    });
    view->StartRendering();
    PumpUntil([] { return false; }, std::chrono::milliseconds(500));
    recording = true;
    PumpUntil([] { return false; }, std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    recording = false;
    view->StopRendering();
    std::vector<double> intervals;
    for (std::size_t k = 1; k < presented.size(); ++k)
        intervals.push_back(std::chrono::duration<double, std::milli>(presented[k] - presented[k - 1]).count());
    if (intervals.empty()) {
        std::printf("  %-22s no frames presented\n", pacing);
        return;
    }
    std::sort(intervals.begin(), intervals.end());
    const double median = intervals[intervals.size() / 2];
    const double p99 = intervals[std::min(intervals.size() - 1, intervals.size() * 99 / 100)];
    const double maximum = intervals.back();
    std::printf("  %-22s %zu frames: interval median %.2f ms, 99th percentile %.2f ms, maximum %.2f ms\n", pacing,
                intervals.size() + 1, median, p99, maximum);
    std::printf("@ interval %s %.3f %.3f %.3f\n", pacing, median, p99, maximum);
}

// The process's private memory: resident anonymous memory as Linux counts it where that can be
// read (Wine reports no private usage of its own), else Windows' private bytes.
double PrivateMegabytes()
{
    const double anonymous = LinuxProcessAnonymousMegabytes();
    if (anonymous >= 0) return anonymous;
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                 sizeof counters))
        return -1.0;
    return static_cast<double>(counters.PrivateUsage) / (1024.0 * 1024.0);
}

// What views cost in memory: `viewCount` views of 160 x 120 at 4096 values (4x multisampling, no
// history), drawing for a second; the process's private memory and the device memory the
// renderers hold (DeviceBytesInUse), each beyond what the process held before the views.
void MemoryPerView(int viewCount)
{
    constexpr int kSmallWidth = 160, kSmallHeight = 120;
    const int columns = viewCount == 1 ? 1 : 8;
    const int rows = (viewCount + columns - 1) / columns;
    HostWindow host(columns * kSmallWidth, rows * kSmallHeight);
    const auto factory = CreateD3DRendererFactory();
    BassApi noBass;
    PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    const double private0 = PrivateMegabytes();
    const std::uint64_t device0 = DeviceBytesInUse();
    std::vector<std::unique_ptr<TTavorin>> views;
    for (int i = 0; i < viewCount; ++i) {
        auto view = MakeBenchmarkView(host, *factory, noBass,
                                      {(i % columns) * kSmallWidth, (i / columns) * kSmallHeight, kSmallWidth, kSmallHeight});
        view->SetBASSFFTFlag(0x80000005u); // BASS_DATA_FFT8192: 4096 values
        view->StartRendering();
        views.push_back(std::move(view));
    }
    PumpUntil([] { return false; }, std::chrono::milliseconds(1000));
    const double privateMb = PrivateMegabytes() - private0;
    const double deviceMb = static_cast<double>(DeviceBytesInUse() - device0) / (1024.0 * 1024.0);
    std::printf("  %2d view(s) of %dx%d at 4096 values: private memory +%.1f MB, device memory +%.2f MB\n", viewCount,
                kSmallWidth, kSmallHeight, privateMb, deviceMb);
    std::printf("@ memory %d %.3f %.4f\n", viewCount, privateMb, deviceMb);
    views.clear();
}

// The whole process's CPU over `seconds` of pumping messages, after half a second to settle.
double ProcessCpuOver(double seconds)
{
    PumpUntil([] { return false; }, std::chrono::milliseconds(500));
    const double linux0 = LinuxProcessCpuSeconds();
    const double windows0 = WindowsProcessCpuSeconds();
    PumpUntil([] { return false; }, std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    const double linuxCpu = LinuxProcessCpuSeconds() - linux0;
    return linux0 >= 0 && linuxCpu >= 0 ? linuxCpu : WindowsProcessCpuSeconds() - windows0;
}

// Views in one host window, drawing while it is shown, then with the window minimised: what a host
// that is out of sight still pays for its views. Resting views fetch and draw nothing.
void MinimisedCpu(int viewCount, double seconds)
{
    const Tiling tiles = TileViews(viewCount);
    HostWindow host(tiles.columns * kViewWidth, tiles.rows * kViewHeight);
    const auto factory = CreateD3DRendererFactory();
    BassApi noBass;
    std::vector<std::unique_ptr<TTavorin>> views;
    for (int i = 0; i < viewCount; ++i) {
        auto view = MakeBenchmarkView(host, *factory, noBass,
                                      {(i % tiles.columns) * kViewWidth, (i / tiles.columns) * kViewHeight, kViewWidth, kViewHeight});
        view->StartRendering();
        views.push_back(std::move(view));
    }
    const double shown = ProcessCpuOver(seconds);
    ShowWindow(host.Handle(), SW_MINIMIZE);
    const double minimised = ProcessCpuOver(seconds);
    ShowWindow(host.Handle(), SW_RESTORE);
    std::printf("  %d views, %.1f s each: CPU %.3f s shown, %.3f s minimised\n", viewCount, seconds, shown, minimised);
    std::printf("@ minimised %d %.4f %.4f %.4f\n", viewCount, shown, minimised, shown > 0 ? minimised / shown : -1.0);
    views.clear();
}

// A device with no view code at all, set up as the renderer sets its own up (4x multisampling, a
// depth-stencil state and no depth buffer, the colour shader programs), drawing what a view draws at the default
// size on a thread of its own with the render thread's 10 ms sleep.
class BareDevice {
public:
    BareDevice(HWND host, int left, int top, std::atomic<std::uint64_t>& presents, FramePartTimes& times)
        : presents_(presents), times_(times)
    {
        window_ = CreateWindowW(L"STATIC", L"", WS_CHILD | WS_VISIBLE, left, top, kViewWidth, kViewHeight, host, nullptr,
                                nullptr, nullptr);
        if (!window_ || !Create()) throw std::runtime_error("bare device could not be set up");
        thread_ = std::thread([this] { Run(); });
    }
    ~BareDevice()
    {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        shader_.reset();
        if (context_) context_->ClearState();
        // The swap chain goes before its window: Wine's Vulkan presentation fails on a surface whose
        // window is gone (a double free at process exit, seen with eight bare devices).
        lineBuffer_.Reset();
        grid_.Reset();
        rasterizer_.Reset();
        depthState_.Reset();
        target_.Reset();
        context_.Reset();
        device_.Reset();
        swapChain_.Reset();
        if (window_) DestroyWindow(window_);
    }
    BareDevice(const BareDevice&) = delete;
    BareDevice& operator=(const BareDevice&) = delete;

private:
    bool Create()
    {
        DXGI_SWAP_CHAIN_DESC desc{};
        desc.BufferCount = 1;
        desc.BufferDesc.Width = kViewWidth;
        desc.BufferDesc.Height = kViewHeight;
        desc.BufferDesc.RefreshRate.Denominator = 1;
        desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        desc.OutputWindow = window_;
        desc.SampleDesc.Count = 4;
        desc.Windowed = TRUE;
        desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
        const D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
        if (FAILED(D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, &level, 1,
                                                 D3D11_SDK_VERSION, &desc, &swapChain_, &device_, nullptr, &context_))) {
            return false;
        }
        ComPtr<ID3D11Texture2D> backBuffer;
        // The renderer's depth-stencil state (depth testing off); like the renderer, no depth buffer
        // is bound, so the rasteriser does the same work per sample.
        D3D11_DEPTH_STENCIL_DESC depthStateDesc{};
        depthStateDesc.DepthEnable = FALSE;
        depthStateDesc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ZERO;
        depthStateDesc.DepthFunc = D3D11_COMPARISON_LESS;
        depthStateDesc.StencilEnable = TRUE;
        depthStateDesc.StencilReadMask = 0xFF;
        depthStateDesc.StencilWriteMask = 0xFF;
        depthStateDesc.FrontFace = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_INCR, D3D11_STENCIL_OP_KEEP,
                                    D3D11_COMPARISON_ALWAYS};
        depthStateDesc.BackFace = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_DECR, D3D11_STENCIL_OP_KEEP,
                                   D3D11_COMPARISON_ALWAYS};
        D3D11_RASTERIZER_DESC rasterizerDesc{};
        rasterizerDesc.FillMode = D3D11_FILL_SOLID;
        rasterizerDesc.CullMode = D3D11_CULL_BACK;
        rasterizerDesc.DepthClipEnable = TRUE;
        rasterizerDesc.AntialiasedLineEnable = TRUE;
        if (FAILED(swapChain_->GetBuffer(0, IID_PPV_ARGS(&backBuffer))) ||
            FAILED(device_->CreateRenderTargetView(backBuffer.Get(), nullptr, &target_)) ||
            FAILED(device_->CreateDepthStencilState(&depthStateDesc, &depthState_)) ||
            FAILED(device_->CreateRasterizerState(&rasterizerDesc, &rasterizer_))) {
            return false;
        }
        // The view's picture: its grid, and its line at the default size with the moving frame.
        const auto grid = PlainGridVertices();
        line_.resize(2047);
        std::vector<float> frame(2048);
        MovingFrame(nullptr, frame.data(), 2048);
        BuildSpectrumVertices(frame, 1.0, kSpectrumYellowRed, line_);
        grid_ = CreateBuffer(grid.data(), grid.size(), false);
        lineBuffer_ = CreateBuffer(line_.data(), line_.size(), true);
        if (!grid_ || !lineBuffer_) return false;

        shader_ = TDXAbstractShader::Create<TDXColorShader>(device_.Get());
        // Grid and line share one world matrix at zoom 1: set once.
        if (FAILED(shader_->SetMatrices(context_.Get(), GridWorldMatrix(), SceneViewMatrix(SpectrumCameraX(1.0, 0.0)),
                                        SceneProjectionMatrix())) ||
            FAILED(shader_->Activate(context_.Get()))) {
            return false;
        }
        D3D11_VIEWPORT viewport{0.0f, 0.0f, static_cast<float>(kViewWidth), static_cast<float>(kViewHeight), 0.0f, 1.0f};
        context_->RSSetViewports(1, &viewport);
        context_->RSSetState(rasterizer_.Get());
        context_->OMSetDepthStencilState(depthState_.Get(), 1);
        context_->OMSetRenderTargets(1, target_.GetAddressOf(), nullptr); // no depth buffer, as the renderer
        return true;
    }

    ComPtr<ID3D11Buffer> CreateBuffer(const TColorVertex* vertices, std::size_t count, bool dynamic)
    {
        D3D11_BUFFER_DESC desc{};
        desc.ByteWidth = static_cast<UINT>(count * sizeof(TColorVertex));
        desc.Usage = dynamic ? D3D11_USAGE_DYNAMIC : D3D11_USAGE_DEFAULT;
        desc.BindFlags = D3D11_BIND_VERTEX_BUFFER;
        desc.CPUAccessFlags = dynamic ? D3D11_CPU_ACCESS_WRITE : 0;
        D3D11_SUBRESOURCE_DATA data{vertices, 0, 0};
        ComPtr<ID3D11Buffer> buffer;
        if (FAILED(device_->CreateBuffer(&desc, &data, &buffer))) return nullptr;
        return buffer;
    }

    void Draw(ID3D11Buffer* buffer, D3D11_PRIMITIVE_TOPOLOGY topology, UINT count)
    {
        const UINT stride = sizeof(TColorVertex);
        const UINT offset = 0;
        context_->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        context_->IASetPrimitiveTopology(topology);
        context_->Draw(count, 0);
    }

    void Run()
    {
        NameCurrentThread(L"bare render");
        const float background[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        while (!stop_) {
            {
                const PartTimer frame(times_.frameNs);
                {
                    const PartTimer calls(times_.direct3dNs);
                    context_->ClearRenderTargetView(target_.Get(), background);
                    Draw(grid_.Get(), D3D11_PRIMITIVE_TOPOLOGY_LINELIST, kGridVertexCount);
                    D3D11_MAPPED_SUBRESOURCE mapped{};
                    if (SUCCEEDED(context_->Map(lineBuffer_.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) {
                        std::memcpy(mapped.pData, line_.data(), line_.size() * sizeof(TColorVertex));
                        context_->Unmap(lineBuffer_.Get(), 0);
                    }
                    Draw(lineBuffer_.Get(), D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP, static_cast<UINT>(line_.size() - 1));
                }
                const PartTimer present(times_.presentNs);
                swapChain_->Present(0, 0);
            }
            ++times_.frames;
            ++presents_;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::atomic<std::uint64_t>& presents_;
    FramePartTimes& times_;
    HWND window_ = nullptr;
    ComPtr<IDXGISwapChain> swapChain_;
    ComPtr<ID3D11Device> device_;
    ComPtr<ID3D11DeviceContext> context_;
    ComPtr<ID3D11RenderTargetView> target_;
    ComPtr<ID3D11DepthStencilState> depthState_;
    ComPtr<ID3D11RasterizerState> rasterizer_;
    ComPtr<ID3D11Buffer> grid_;
    ComPtr<ID3D11Buffer> lineBuffer_;
    std::unique_ptr<TDXColorShader> shader_;
    std::vector<TColorVertex> line_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void BareRates(int viewCount, double seconds)
{
    const Tiling tiles = TileViews(viewCount);
    HostWindow host(tiles.columns * kViewWidth, tiles.rows * kViewHeight);
    std::atomic<std::uint64_t> presents{0};
    FramePartTimes parts;
    std::vector<std::unique_ptr<BareDevice>> devices;
    for (int i = 0; i < viewCount; ++i) {
        devices.push_back(std::make_unique<BareDevice>(host.Handle(), (i % tiles.columns) * kViewWidth,
                                                       (i / tiles.columns) * kViewHeight, presents, parts));
    }
    MeasureRate("bare", viewCount, seconds, [&presents] { return presents.load(); }, parts);
    devices.clear();
}

// How long the render thread's 10 ms pause lasts: the view's own (a high-resolution waitable timer
// where the system has one) and a plain timed wait on an event, the path without one.
void PauseLengths()
{
    constexpr int kWaits = 200;
    const auto measure = [](const std::function<void()>& wait) {
        std::vector<double> ms;
        for (int i = 0; i < kWaits; ++i) {
            const auto start = std::chrono::steady_clock::now();
            wait();
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(ms.begin(), ms.end());
        return std::array<double, 3>{ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back()};
    };
    ondavix::FramePause pause;
    const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const auto view = measure([&pause] { pause.Wait(std::chrono::milliseconds(10)); });
    const auto plain = measure([event] { WaitForSingleObject(event, 10); });
    CloseHandle(event);
    std::printf("Frame pause of 10 ms, %d waits (median, 99th percentile, maximum, ms):\n", kWaits);
    std::printf("    view's pause (%s): %.2f %.2f %.2f\n",
                pause.HighResolution() ? "high-resolution timer" : "no high-resolution timer here: plain wait", view[0],
                view[1], view[2]);
    std::printf("    plain timed wait: %.2f %.2f %.2f\n", plain[0], plain[1], plain[2]);
    std::printf("@ pause view %.3f %.3f %.3f\n", view[0], view[1], view[2]);
    std::printf("@ pause plain %.3f %.3f %.3f\n", plain[0], plain[1], plain[2]);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--memory") == 0) {
        // In a process of its own: after the other figures' devices, Wine's Vulkan path has been
        // seen to run out of descriptor sets at 32 more.
        std::printf("Memory of views:\n");
        MemoryPerView(std::max(1, std::atoi(argv[2])));
        return 0;
    }
    const double seconds = argc > 1 ? std::max(0.5, std::atof(argv[1])) : 5.0;
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const std::string load = ReadLinuxFile(L"Z:\\proc\\loadavg");
    std::printf("Machine: %lu logical processors, load average %s\n", system.dwNumberOfProcessors,
                load.empty() ? "unknown" : load.substr(0, load.find(' ', load.find(' ', load.find(' ') + 1) + 1)).c_str());
    try {
        LineCosts();
        HistoryCost();
        PauseLengths();
        std::printf("Live views (frames counted at Present; each render thread sleeps 10 ms between frames):\n");
        for (const int views : {1, 8}) {
            ViewRates(views, seconds);
            BareRates(views, seconds);
        }
        std::printf("Intervals between presented frames of one view:\n");
        PresentIntervals("pause-10ms", 0, false, seconds);
        PresentIntervals("limit-60", 60, false, seconds);
        PresentIntervals("vsync", 0, true, seconds);
        std::printf("Views of a minimised host:\n");
        MinimisedCpu(8, seconds);

    } catch (const std::exception& e) {
        std::printf("benchmark failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
