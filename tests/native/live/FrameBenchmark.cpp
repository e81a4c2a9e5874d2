// Figures, not a test. The CPU cost of one whole frame of a view (TTavorin::Render) in the portable
// core, at FFT sizes 2048 and 16384, once with the options at their defaults (the plain line) and
// once with every option on (logarithmic axis, smoothing, peak hold, 32 lines of history). The
// view runs on windows in memory and a renderer that keeps its buffers in memory, so a frame's
// figure is the view's own work: the host callback, the values' treatment, the vertices and the
// copies into the buffers, without a device.
//
// Prints one line per case:
//   frame FFT_SIZE OPTIONS US      (OPTIONS: plain or all)
//
// Usage: ondavix_frame_benchmark [SECONDS]   CPU seconds per figure, 0.5 unless given
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "../view/fakes/FakeViewWindows.h"
#include "BenchmarkTiming.h"
#include "view/Tavorin.h"

namespace {

using namespace ondavix;
using namespace ondavix::bench;

double secondsPerFigure = 0.5;

// A buffer in memory, standing in for one on a device.
class MemoryBuffer final : public IVertexBuffer {
public:
    explicit MemoryBuffer(std::size_t vertices) : vertices_(vertices) {}
    std::vector<TColorVertex> vertices_;
};

// Writes what a device would take, draws nothing.
class MemoryRenderer final : public IRenderer {
public:
    void* Device() const override { return const_cast<int*>(&device_); }
    void* DeviceContext() const override { return const_cast<int*>(&device_); }
    VertexBufferRef CreateStaticVertexBuffer(std::span<const TColorVertex> vertices) override {
        auto buffer = std::make_unique<MemoryBuffer>(vertices.size());
        std::copy(vertices.begin(), vertices.end(), buffer->vertices_.begin());
        return buffer;
    }
    VertexBufferRef CreateDynamicVertexBuffer(std::span<const TColorVertex> vertices) override {
        return CreateStaticVertexBuffer(vertices);
    }
    bool WriteDynamicVertexBuffer(IVertexBuffer& buffer, std::span<const TColorVertex> vertices) override {
        auto& target = static_cast<MemoryBuffer&>(buffer).vertices_;
        if (vertices.size() > target.size()) return false;
        std::memcpy(target.data(), vertices.data(), vertices.size_bytes());
        return true;
    }
    bool FillDynamicVertexBuffer(IVertexBuffer& buffer, std::size_t count, VertexFill fill) override {
        auto& target = static_cast<MemoryBuffer&>(buffer).vertices_;
        if (count > target.size()) return false;
        fill(std::span<TColorVertex>(target.data(), count));
        return true;
    }
    VertexBufferRef CreateLineHistory(std::uint32_t slots, std::uint32_t lineVertices) override {
        return std::make_unique<MemoryBuffer>(std::size_t{slots} * lineVertices);
    }
    bool WriteHistoryLine(IVertexBuffer& ring, std::uint32_t slot, std::span<const TColorVertex> line) override {
        auto& target = static_cast<MemoryBuffer&>(ring).vertices_;
        const std::size_t start = std::size_t{slot} * line.size();
        if (start + line.size() > target.size()) return false;
        std::memcpy(target.data() + start, line.data(), line.size_bytes());
        return true;
    }
    void DrawLineHistory(IVertexBuffer&, const LineHistoryDraw&) override {}
    std::int32_t Clear(const TFourSingleArray&) override { return 0; }
    std::int32_t Present() override { return 0; }
    std::int32_t TestPresent() override { return 0; }
    void BeginPass() override {}
    void EndPass() override {}
    void SetVSync(bool) override {}
    std::int32_t SetMatrices(const Matrix4&, const Matrix4&, const Matrix4&) override { return 0; }
    void Draw(IVertexBuffer*, Topology, std::uint32_t, std::uint32_t) override {}

private:
    int device_ = 0;
};

class MemoryRendererFactory final : public IRendererFactory {
public:
    std::unique_ptr<IRenderer> Create(void*, int, int, std::uint32_t) override {
        return std::make_unique<MemoryRenderer>();
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1) secondsPerFigure = std::clamp(std::atof(argv[1]), 0.01, 10.0);
    MemoryRendererFactory factory;
    TavorinPlatform platform;
    platform.createWindows = [](IViewWindowEvents& events) {
        return std::make_unique<fakes::FakeViewWindows>(events, Bounds{0, 0, 800, 400});
    };
    platform.rendererFactory = &factory;
    struct Size {
        std::uint32_t values, flag;
    };
    for (const Size size : {Size{2048, 0x80000004u}, Size{16384, 0x80000007u}}) {
        PrepareSlope(size.values);
        for (const bool all : {false, true}) {
            TTavorin view(platform);
            view.SetAutomaticRendering(false);
            view.SetCallbackOnNeedFFTData(MovingFrame);
            view.SetCustomSampleRate(44100);
            view.SetBASSFFTFlag(size.flag);
            if (all) {
                ViewOptions options;
                options.scale = FrequencyScale::Logarithmic;
                options.attackMs = 10.0;
                options.releaseMs = 300.0;
                options.peakHold = true;
                options.historyLines = 32;
                view.SetOptions(options);
            }
            if (!view.D3DInit()) {
                std::printf("frame %8u %-6s not run: the view did not initialise\n", size.values, all ? "all" : "plain");
                continue;
            }
            const double micros = CpuMicrosPerCall(secondsPerFigure, [&](long) { view.Render(); });
            std::printf("frame %8u %-6s %12.2f\n", size.values, all ? "all" : "plain", micros);
        }
    }
    return 0;
}
