#include "LiveHarness.h"

#include <d3d11.h>
#include <tlhelp32.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>
#include <utility>

#include "d3d/D3DRendererBackend.h"

namespace ondavix::test {

class CapturingRendererFactory::CapturingRenderer final : public IRenderer {
public:
    CapturingRenderer(CapturingRendererFactory& owner, std::unique_ptr<IRenderer> real)
        : owner_(owner), real_(std::move(real))
    {
    }

    void* Device() const override { return real_->Device(); }
    void* DeviceContext() const override { return real_->DeviceContext(); }
    VertexBufferRef CreateStaticVertexBuffer(std::span<const TColorVertex> vertices) override
    {
        return real_->CreateStaticVertexBuffer(vertices);
    }
    VertexBufferRef CreateDynamicVertexBuffer(std::span<const TColorVertex> vertices) override
    {
        return real_->CreateDynamicVertexBuffer(vertices);
    }
    bool WriteDynamicVertexBuffer(IVertexBuffer& buffer, std::span<const TColorVertex> vertices) override
    {
        return real_->WriteDynamicVertexBuffer(buffer, vertices);
    }
    bool FillDynamicVertexBuffer(IVertexBuffer& buffer, std::size_t count, VertexFill fill) override
    {
        return real_->FillDynamicVertexBuffer(buffer, count, fill);
    }
    VertexBufferRef CreateLineHistory(std::uint32_t slots, std::uint32_t lineVertices) override
    {
        return real_->CreateLineHistory(slots, lineVertices);
    }
    bool WriteHistoryLine(IVertexBuffer& ring, std::uint32_t slot, std::span<const TColorVertex> line) override
    {
        return real_->WriteHistoryLine(ring, slot, line);
    }
    void DrawLineHistory(IVertexBuffer& ring, const LineHistoryDraw& draw) override
    {
        real_->DrawLineHistory(ring, draw);
    }
    std::int32_t Clear(const TFourSingleArray& color) override { return real_->Clear(color); }
    std::int32_t SetMatrices(const Matrix4& model, const Matrix4& view, const Matrix4& projection) override
    {
        return real_->SetMatrices(model, view, projection);
    }
    void Draw(IVertexBuffer* buffer, Topology topology, std::uint32_t count, std::uint32_t start) override
    {
        real_->Draw(buffer, topology, count, start);
    }
    void BeginPass() override { real_->BeginPass(); }
    void EndPass() override { real_->EndPass(); }
    std::int32_t Present() override
    {
        {
            // Read back with this view's target bound: the device may have drawn another view since.
            const RenderPass pass(*real_);
            owner_.OnPresent(*real_);
        }
        return real_->Present();
    }
    std::int32_t TestPresent() override { return real_->TestPresent(); }
    void SetVSync(bool on) override { real_->SetVSync(on); }

private:
    CapturingRendererFactory& owner_;
    std::unique_ptr<IRenderer> real_;
};

CapturingRendererFactory::CapturingRendererFactory() : real_(CreateD3DRendererFactory()) {}

CapturingRendererFactory::~CapturingRendererFactory() = default;

std::unique_ptr<IRenderer> CapturingRendererFactory::Create(void* window, int width, int height, std::uint32_t aaLevel)
{
    auto renderer = real_->Create(window, width, height, aaLevel);
    if (!renderer) return nullptr;
    lastWidth_ = width;
    lastHeight_ = height;
    ++created_;
    return std::make_unique<CapturingRenderer>(*this, std::move(renderer));
}

void CapturingRendererFactory::RequestCapture(int afterFrames)
{
    std::lock_guard lock(captureMutex_);
    capture_.reset();
    captureAt_ = presents_.load() + static_cast<std::uint64_t>(afterFrames < 1 ? 1 : afterFrames);
}

std::optional<PixelImage> CapturingRendererFactory::TakeCapture()
{
    std::lock_guard lock(captureMutex_);
    return std::exchange(capture_, std::nullopt);
}

void CapturingRendererFactory::OnPresent(IRenderer& renderer)
{
    presentThread_ = GetCurrentThreadId();
    const std::uint64_t count = ++presents_;
    std::lock_guard lock(captureMutex_);
    if (captureAt_ == 0 || count < captureAt_) return;
    captureAt_ = 0;
    capture_ = ReadBackRenderTarget(static_cast<ID3D11DeviceContext*>(renderer.DeviceContext()));
}

PixelPoint PredictLinePixel(std::uint32_t fftSize, std::uint32_t index, float y, double zoom, double scroll, int width,
                            int height)
{
    // The scene's own numbers, written out rather than taken from the library's transforms, so
    // that a wrong transform shows: FFT value i stands at x = i * 2048 / fftSize * 0.9175 and
    // depth -0.01; the line's world scale is zoom * 0.92 * 0.00695 along x and 11.3 along y; the
    // camera looks along +z from 15 in front of the plane at height 5.6; the projection scales both
    // axes by cot(pi / 8) and divides by the distance from the camera.
    // The camera's x follows from what scroll is for: zoom shows 1 / zoom of the band, starting
    // scroll * (1 - 1 / zoom) of the way along it, and puts that part where zoom 1 puts the whole
    // band, whose camera stands at 5.99712. The band ends at the grid's right edge, 1879.38 model
    // units (12.0168 world units at zoom 1): the shown part's start, scroll * (zoom - 1) * 12.0168
    // world units along, stands where the band's start stands at zoom 1.
    const double modelX = index * (2048.0 / fftSize * 0.9175);
    const double worldX = modelX * zoom * 0.92 * 0.00695;
    const double worldY = static_cast<double>(y) * 11.3;
    const double bandWorldWidth = 1879.38 * 0.92 * 0.00695;
    const double cameraX = 5.99712 + scroll * (zoom - 1.0) * bandWorldWidth;
    const double distance = -0.01 + 15.0;
    const double cotHalfFov = 1.0 / std::tan(std::numbers::pi / 8.0); // 2.4142136
    const double ndcX = (worldX - cameraX) * cotHalfFov / distance;
    const double ndcY = (worldY - 5.6) * cotHalfFov / distance;
    return {(ndcX + 1.0) * 0.5 * width, (1.0 - ndcY) * 0.5 * height};
}

bool SavePpm(const PixelImage& image, const char* path)
{
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    std::fprintf(file, "P6\n%u %u\n255\n", image.width, image.height);
    for (const Rgba8& pixel : image.pixels) std::fwrite(pixel.data(), 1, 3, file);
    return std::fclose(file) == 0;
}

std::set<DWORD> ProcessThreadIds()
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) throw std::runtime_error("CreateToolhelp32Snapshot failed");
    std::set<DWORD> ids;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    const DWORD self = GetCurrentProcessId();
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == self) ids.insert(entry.th32ThreadID);
        entry.dwSize = sizeof entry;
    }
    CloseHandle(snapshot);
    return ids;
}

} // namespace ondavix::test
