// Load and life cycles: many create/render/free cycles, many views at once, a storm of re-aligns,
// the host thread changing settings and channels at full speed, FFT size changes while drawing.
// Each run prints the process's resources before and after and checks that they came back within
// a generous bound: what a leak per cycle or per view would exceed, and Wine's own caches do not.
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BassEngine.h"
#include "ReliabilityFixture.h"

namespace ondavix::reliability {
namespace {

using namespace std::chrono_literals;

// Under Wine the GDI and USER object counts read 0, so those two bounds only ever trigger on
// Windows; handles are counted there too (ProcessResources finds them one by one).
struct Bounds {
    std::int64_t memoryBytes = 48ll << 20;
    std::int64_t handles = 64;
    std::int64_t gdiObjects = 32;
    std::int64_t userObjects = 32;
    std::int64_t threads = 2;
};

void ExpectWithin(const std::string& label, const ProcessResources& before, const ProcessResources& after,
                  const Bounds& bounds = {}) {
    PrintResources(label, before, after);
    EXPECT_LE(MemoryBytes(after) - MemoryBytes(before), bounds.memoryBytes) << label << ": memory";
    EXPECT_LE(after.handles - before.handles, bounds.handles) << label << ": handles";
    EXPECT_LE(after.gdiObjects - before.gdiObjects, bounds.gdiObjects) << label << ": GDI objects";
    EXPECT_LE(after.userObjects - before.userObjects, bounds.userObjects) << label << ": USER objects";
    EXPECT_LE(after.threads - before.threads, bounds.threads) << label << ": threads left";
    EXPECT_EQ(after.windows, before.windows) << label << ": windows left";
}

class Load : public Reliability {
protected:
    // The same number of views made, drawn and freed first, so that one-time set-up and the
    // allocators' high-water marks are not counted as growth: what grows after that is a leak.
    void WarmUp(HWND host, int views = 1) {
        std::vector<t_Tavorin_Display> made;
        for (int i = 0; i < views; ++i) {
            made.push_back(CreateView(host));
            ASSERT_NE(made.back(), nullptr);
            ASSERT_EQ(RestoreValidParams(made.back()), -1);
        }
        ASSERT_TRUE(Rendering());
        for (t_Tavorin_Display view : made) ASSERT_EQ(Api().Free(view), -1);
        PumpMessages();
    }
    ProcessResources Settled(std::int64_t threadLimit) {
        SettleThreads(threadLimit);
        PumpMessages();
        return MeasureProcessResources();
    }
    // A view in host after a warm-up; before: what the process held just before it was made.
    t_Tavorin_Display CreateMeasuredView(HWND host, ProcessResources& before) {
        WarmUp(host);
        before = Settled(MeasureProcessResources().threads);
        return CreateView(host);
    }
    // Frees the view and checks that the process came back within bounds of before.
    void FreeAndExpectWithin(t_Tavorin_Display view, const std::string& label, const ProcessResources& before) {
        EXPECT_EQ(Api().Free(view), -1);
        PumpMessages();
        ExpectWithin(label, before, Settled(before.threads));
    }
    bool DrawsFrames(t_Tavorin_Display view, std::uint64_t frames) {
        const std::uint64_t before = CallbackCallsFor(view);
        return PumpUntil([&] { return CallbackCallsFor(view) >= before + frames; }, 10s);
    }
};

TEST_F(Load, CreateRenderFreeCycles) {
    HostWindow host(320, 200);
    // Wine's Direct3D on Vulkan keeps caches that fill over the first cycles of a process (a bare
    // device with no Ondavix code grows too, then settles): those are not counted as growth.
    for (int i = 0; i < 10; ++i) WarmUp(host.Handle());
    const ProcessResources before = Settled(MeasureProcessResources().threads);
    const int cycles = Sizes().lifeCycles;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < cycles; ++i) {
        t_Tavorin_Display view = CreateView(host.Handle());
        ASSERT_NE(view, nullptr) << "cycle " << i;
        ASSERT_EQ(RestoreValidParams(view), -1) << "cycle " << i;
        EXPECT_TRUE(DrawsFrames(view, 2)) << "cycle " << i;
        ASSERT_EQ(Api().Free(view), -1) << "cycle " << i;
        PumpMessages();
        // Long runs show the course, so that growth that settles can be told from a steady leak.
        if ((i + 1) % 100 == 0) PrintResources("after " + std::to_string(i + 1) + " cycles", before, MeasureProcessResources());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const ProcessResources after = Settled(before.threads);
    std::printf("[load] %d create/render/free cycles in %.1f s (%.2f s each)\n", cycles, seconds, seconds / cycles);
    // Half a megabyte a cycle, at most the general bound: a leak of 1 MB a cycle fails at any count
    // from 40 on, while what Wine's Direct3D keeps (a few MB that settle) passes.
    Bounds bounds;
    bounds.memoryBytes = std::min<std::int64_t>(bounds.memoryBytes, (static_cast<std::int64_t>(cycles) << 20) / 2);
    ExpectWithin(std::to_string(cycles) + " life cycles", before, after, bounds);
}

TEST_F(Load, ManyViewsRenderingInOneHost) {
    const int count = Sizes().viewsAtOnce;
    const int columns = 4;
    const int rows = (count + columns - 1) / columns;
    HostWindow host(columns * 160, rows * 110);
    WarmUp(host.Handle(), count);
    const ProcessResources before = Settled(MeasureProcessResources().threads);
    {
        // One child window per view, as a host with a grid of panels has.
        std::vector<HWND> panels;
        std::vector<t_Tavorin_Display> views;
        for (int i = 0; i < count; ++i) {
            panels.push_back(CreateWindowW(L"STATIC", L"", WS_CHILD | WS_VISIBLE, (i % columns) * 160, (i / columns) * 110,
                                           160, 110, host.Handle(), nullptr, nullptr, nullptr));
            ASSERT_NE(panels.back(), nullptr);
            t_Tavorin_Display view = CreateView(panels.back());
            ASSERT_NE(view, nullptr) << "view " << i;
            ASSERT_EQ(RestoreValidParams(view), -1);
            views.push_back(view);
        }
        const ProcessResources during = MeasureProcessResources();
        int drawing = 0;
        for (t_Tavorin_Display view : views) drawing += DrawsFrames(view, 3) ? 1 : 0;
        EXPECT_EQ(drawing, count) << "every view draws";
        std::printf("[load] %d views rendering at once in one host; %d drew; during: %s\n", count, drawing,
                    Describe(during).c_str());
        // Change all of them while all draw, then free them in creation order.
        for (t_Tavorin_Display view : views) {
            t_Tavorin_Params p = ValidParams(view);
            p.GFXZoom = 2.0;
            p.BASSFFTFlag = 0x80000002u;
            EXPECT_EQ(Api().SetParams(view, &p), -1);
        }
        for (t_Tavorin_Display view : views) EXPECT_EQ(Api().Free(view), -1);
        for (HWND panel : panels) DestroyWindow(panel);
        PumpMessages();
    }
    ExpectWithin(std::to_string(count) + " views at once", before, Settled(before.threads));
}

TEST_F(Load, ResizeStormWhileRendering) {
    HostWindow host(400, 300);
    ProcessResources before;
    t_Tavorin_Display view = CreateMeasuredView(host.Handle(), before);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(RestoreValidParams(view), -1);
    std::mt19937 random(1234);
    const int reAligns = Sizes().reAligns;
    int refused = 0;
    for (int i = 0; i < reAligns; ++i) {
        // Sizes from nothing to large, with a few host resizes the view is not told about.
        int width = static_cast<int>(random() % 900);
        int height = static_cast<int>(random() % 700);
        host.Resize(width, height);
        if (i % 3 == 0) {
            width = width / 2 + 1;
            height = height / 2 + 1;
            host.Resize(width, height);
        }
        const std::int32_t result = Api().ReAlign(view, host.Handle());
        if (result != -1) ++refused;
        // Below the caption margins (about 60 x 30 pixels at font size 8) the inner panel has no
        // area and Direct3D refuses it, which Tavorin_ReAlign reports as 0.
        if (width >= 200 && height >= 100) {
            EXPECT_EQ(result, -1) << width << " x " << height;
        }
        t_Tavorin_Params p = ValidParams(view);
        p.GFXZoom = 1.0 + (i % 4);
        EXPECT_EQ(Api().SetParams(view, &p), -1);
    }
    host.Resize(400, 300);
    EXPECT_EQ(Api().ReAlign(view, host.Handle()), -1);
    EXPECT_TRUE(DrawsFrames(view, 3));
    std::printf("[load] %d re-aligns while rendering (%d refused at tiny sizes)\n", reAligns, refused);
    FreeAndExpectWithin(view, std::to_string(reAligns) + " re-aligns", before);
}

TEST_F(Load, HostThreadChangesSettingsAtFullSpeed) {
    HostWindow host(400, 300);
    ProcessResources before;
    t_Tavorin_Display view = CreateMeasuredView(host.Handle(), before);
    ASSERT_NE(view, nullptr);
    BassEngine bass;
    ASSERT_TRUE(bass.Bind());
    // The "no sound" device: started here, or still up from an earlier case (another case shuts
    // the engine down: it must come up again).
    const bool initialised = bass.Init(0, 44100, 0, nullptr, nullptr);
    ASSERT_TRUE(initialised || bass.ErrorGetCode() == kBassErrorAlready) << "BASS error " << bass.ErrorGetCode();
    const DWORD stream = bass.PlayingTone();
    ASSERT_NE(stream, 0u);
    std::mt19937 random(99);
    const std::uint32_t channels[] = {0u, stream, 1u, 255u, 0xDEADBEEFu};
    const std::uint32_t flags[] = {0x80000000u, 0x80000003u, 0x80000004u, 0x80000007u};
    std::uint64_t setParams = 0, setChannel = 0, fftChanges = 0;
    const auto end = std::chrono::steady_clock::now() + Sizes().hostThreadHammer;
    while (std::chrono::steady_clock::now() < end) {
        t_Tavorin_Params p = ValidParams(view);
        p.GFXZoom = 1.0 + static_cast<double>(random() % 800) / 100.0;
        p.GFXScroll = static_cast<double>(random() % 101) / 100.0;
        p.GFXAmplitude = 0.25 + static_cast<double>(random() % 400) / 100.0;
        p.SpectrumColor = random() % 2;
        p.SpectrumBackColor = random();
        // Callback and channel take turns as the frame source.
        if (random() % 2) p.OnNeedFFTData = nullptr;
        if (random() % 8 == 0) {
            p.BASSFFTFlag = flags[random() % 4];
            ++fftChanges;
        }
        EXPECT_EQ(Api().SetParams(view, &p), -1);
        ++setParams;
        EXPECT_EQ(Api().SetChannel(view, channels[random() % 5], random() % 4 == 0 ? 0 : -1), -1);
        ++setChannel;
        if (setParams % 64 == 0) PumpMessages();
    }
    EXPECT_FALSE(SawBadValuesCount()) << "every frame asked for 128 to 16384 values";
    EXPECT_EQ(RestoreValidParams(view), -1);
    EXPECT_EQ(Api().SetChannel(view, 0, -1), -1);
    EXPECT_TRUE(DrawsFrames(view, 3));
    const double seconds = std::chrono::duration<double>(Sizes().hostThreadHammer).count();
    std::printf("[load] host thread in %.0f s: %llu SetParams (%llu FFT size changes), %llu SetChannel\n", seconds,
                static_cast<unsigned long long>(setParams), static_cast<unsigned long long>(fftChanges),
                static_cast<unsigned long long>(setChannel));
    bass.StreamFree(stream);
    FreeAndExpectWithin(view, "host thread at full speed", before);
}

TEST_F(Load, FftSizeChangesWhileRendering) {
    HostWindow host(400, 300);
    ProcessResources before;
    t_Tavorin_Display view = CreateMeasuredView(host.Handle(), before);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(RestoreValidParams(view), -1);
    ResetValuesCountWatch();
    const int changes = Sizes().fftSizeChanges;
    std::mt19937 random(7);
    for (int i = 0; i < changes; ++i) {
        t_Tavorin_Params p = ValidParams(view);
        p.BASSFFTFlag = 0x80000000u + static_cast<std::uint32_t>(random() % 8);
        EXPECT_EQ(Api().SetParams(view, &p), -1);
        t_Tavorin_Params back{};
        EXPECT_EQ(Api().GetParams(view, &back), -1);
        EXPECT_EQ(back.BASSFFTFlag, p.BASSFFTFlag);
        if (i % 16 == 0) std::this_thread::sleep_for(2ms); // let frames in between
    }
    EXPECT_FALSE(SawBadValuesCount()) << "every frame asked for 128 to 16384 values";
    EXPECT_LE(LargestValuesCount(), 16384);
    EXPECT_TRUE(DrawsFrames(view, 3));
    std::printf("[load] %d FFT size changes while rendering; largest frame %d values\n", changes,
                LargestValuesCount());
    FreeAndExpectWithin(view, std::to_string(changes) + " FFT size changes", before);
}

} // namespace
} // namespace ondavix::reliability
