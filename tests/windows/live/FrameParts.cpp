#include "FrameParts.h"

namespace ondavix::test {
namespace {

class TimedRenderer final : public IRenderer {
public:
    TimedRenderer(std::unique_ptr<IRenderer> real, FramePartTimes& times) : real_(std::move(real)), times_(times) {}

    void* Device() const override { return real_->Device(); }
    void* DeviceContext() const override { return real_->DeviceContext(); }
    VertexBufferRef CreateStaticVertexBuffer(std::span<const TColorVertex> vertices) override
    {
        const PartTimer timer(times_.direct3dNs);
        return real_->CreateStaticVertexBuffer(vertices);
    }
    VertexBufferRef CreateDynamicVertexBuffer(std::span<const TColorVertex> vertices) override
    {
        const PartTimer timer(times_.direct3dNs);
        return real_->CreateDynamicVertexBuffer(vertices);
    }
    bool WriteDynamicVertexBuffer(IVertexBuffer& buffer, std::span<const TColorVertex> vertices) override
    {
        const PartTimer timer(times_.direct3dNs);
        return real_->WriteDynamicVertexBuffer(buffer, vertices);
    }
    bool FillDynamicVertexBuffer(IVertexBuffer& buffer, std::size_t count, VertexFill fill) override
    {
        // What fill does is the view's own work (it builds the line), not Direct3D's.
        std::atomic<std::int64_t> fillNs{0};
        bool filled = false;
        {
            const PartTimer timer(times_.direct3dNs);
            filled = real_->FillDynamicVertexBuffer(buffer, count, [&](std::span<TColorVertex> mapped) {
                const PartTimer fillTimer(fillNs);
                fill(mapped);
            });
        }
        times_.direct3dNs -= fillNs.load();
        return filled;
    }
    VertexBufferRef CreateLineHistory(std::uint32_t slots, std::uint32_t lineVertices) override
    {
        const PartTimer timer(times_.direct3dNs);
        return real_->CreateLineHistory(slots, lineVertices);
    }
    bool WriteHistoryLine(IVertexBuffer& ring, std::uint32_t slot, std::span<const TColorVertex> line) override
    {
        const PartTimer timer(times_.direct3dNs);
        return real_->WriteHistoryLine(ring, slot, line);
    }
    void DrawLineHistory(IVertexBuffer& ring, const LineHistoryDraw& draw) override
    {
        const PartTimer timer(times_.direct3dNs);
        real_->DrawLineHistory(ring, draw);
    }
    std::int32_t Clear(const TFourSingleArray& color) override
    {
        const PartTimer timer(times_.direct3dNs);
        return real_->Clear(color);
    }
    std::int32_t SetMatrices(const Matrix4& model, const Matrix4& view, const Matrix4& projection) override
    {
        const PartTimer timer(times_.direct3dNs);
        return real_->SetMatrices(model, view, projection);
    }
    void Draw(IVertexBuffer* buffer, Topology topology, std::uint32_t count, std::uint32_t start) override
    {
        const PartTimer timer(times_.direct3dNs);
        real_->Draw(buffer, topology, count, start);
    }
    std::int32_t Present() override
    {
        const PartTimer timer(times_.presentNs);
        return real_->Present();
    }
    std::int32_t TestPresent() override { return real_->TestPresent(); }
    void BeginPass() override { real_->BeginPass(); }
    void EndPass() override { real_->EndPass(); }
    void SetVSync(bool on) override { real_->SetVSync(on); }

private:
    std::unique_ptr<IRenderer> real_;
    FramePartTimes& times_;
};

} // namespace

std::unique_ptr<IRenderer> TimedRendererFactory::Create(void* window, int width, int height, std::uint32_t aaLevel)
{
    auto renderer = inner_.Create(window, width, height, aaLevel);
    if (!renderer) return nullptr;
    return std::make_unique<TimedRenderer>(std::move(renderer), times_);
}

} // namespace ondavix::test
