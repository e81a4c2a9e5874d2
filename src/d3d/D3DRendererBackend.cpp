#include "d3d/D3DRendererBackend.h"

#include <windows.h>
#include <d3d11.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "d3d/DeviceMemoryCount.h"
#include "d3d/LineHistoryProgram.h"
#include "d3d/SharedDeviceSource.h"
#include "d3d/TavRenderer.h"

namespace ondavix {

namespace {

constexpr UINT kVertexStride = sizeof(TColorVertex);

class D3DVertexBuffer final : public IVertexBuffer {
public:
    D3DVertexBuffer(Microsoft::WRL::ComPtr<ID3D11Buffer> buffer, std::size_t vertexCount, bool writable)
        : buffer_(std::move(buffer)), vertexCount_(vertexCount), writable_(writable),
          counted_(static_cast<std::uint64_t>(vertexCount) * kVertexStride)
    {
    }

    ID3D11Buffer* Buffer() const { return buffer_.Get(); }
    std::size_t VertexCount() const { return vertexCount_; }
    bool Writable() const { return writable_; }

private:
    Microsoft::WRL::ComPtr<ID3D11Buffer> buffer_;
    std::size_t vertexCount_;
    bool writable_;
    CountedDeviceBytes counted_;
};

// Byte size of a vertex buffer, or 0 when the vertices do not fit one Direct3D buffer.
UINT ByteWidthOf(std::span<const TColorVertex> vertices)
{
    if (vertices.empty() || vertices.size() > std::numeric_limits<UINT>::max() / kVertexStride) {
        return 0;
    }
    return static_cast<UINT>(vertices.size()) * kVertexStride;
}

VertexBufferRef CreateVertexBuffer(ID3D11Device* device, std::span<const TColorVertex> vertices, bool dynamic)
{
    const UINT byteWidth = ByteWidthOf(vertices);
    if (device == nullptr || byteWidth == 0) {
        return nullptr;
    }
    D3D11_BUFFER_DESC desc{};
    desc.ByteWidth = byteWidth;
    desc.Usage = dynamic ? D3D11_USAGE_DYNAMIC : D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_VERTEX_BUFFER;
    desc.CPUAccessFlags = dynamic ? D3D11_CPU_ACCESS_WRITE : 0;
    desc.MiscFlags = 0;
    desc.StructureByteStride = 0;
    D3D11_SUBRESOURCE_DATA initialData{};
    initialData.pSysMem = vertices.data();
    initialData.SysMemPitch = 0;
    initialData.SysMemSlicePitch = 0;

    Microsoft::WRL::ComPtr<ID3D11Buffer> buffer;
    if (FAILED(device->CreateBuffer(&desc, &initialData, &buffer))) {
        return nullptr;
    }
    return std::make_unique<D3DVertexBuffer>(std::move(buffer), vertices.size(), dynamic);
}

// A ring of lines for the history program, read through a raw view.
class D3DLineHistory final : public IVertexBuffer {
public:
    D3DLineHistory(Microsoft::WRL::ComPtr<ID3D11Buffer> buffer, Microsoft::WRL::ComPtr<ID3D11ShaderResourceView> view,
                   Microsoft::WRL::ComPtr<ID3D11Buffer> upload, std::uint32_t slots, std::uint32_t lineVertices)
        : buffer_(std::move(buffer)), view_(std::move(view)), upload_(std::move(upload)), slots_(slots),
          lineVertices_(lineVertices),
          counted_((static_cast<std::uint64_t>(slots) + 1) * lineVertices * kVertexStride) // ring and upload line
    {
    }

    ID3D11Buffer* Buffer() const { return buffer_.Get(); }
    ID3D11Buffer* Upload() const { return upload_.Get(); }
    ID3D11ShaderResourceView* View() const { return view_.Get(); }
    std::uint32_t Slots() const { return slots_; }
    std::uint32_t LineVertices() const { return lineVertices_; }

private:
    Microsoft::WRL::ComPtr<ID3D11Buffer> buffer_;
    Microsoft::WRL::ComPtr<ID3D11ShaderResourceView> view_;
    Microsoft::WRL::ComPtr<ID3D11Buffer> upload_; // one line, rewritten with discard
    std::uint32_t slots_;
    std::uint32_t lineVertices_;
    CountedDeviceBytes counted_;
};

D3D11_PRIMITIVE_TOPOLOGY ToD3DTopology(Topology topology)
{
    return topology == Topology::LineStrip ? D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP : D3D11_PRIMITIVE_TOPOLOGY_LINELIST;
}

class D3DRenderer final : public IRenderer {
public:
    D3DRenderer(std::unique_ptr<TDXRenderer> renderer, std::uint64_t backBufferBytes)
        : renderer_(std::move(renderer)), counted_(backBufferBytes)
    {
    }

    void* Device() const override { return renderer_->Device(); }
    void* DeviceContext() const override { return renderer_->DeviceContext(); }

    VertexBufferRef CreateStaticVertexBuffer(std::span<const TColorVertex> vertices) override
    {
        return CreateVertexBuffer(renderer_->Device(), vertices, false);
    }

    VertexBufferRef CreateDynamicVertexBuffer(std::span<const TColorVertex> vertices) override
    {
        return CreateVertexBuffer(renderer_->Device(), vertices, true);
    }

    bool WriteDynamicVertexBuffer(IVertexBuffer& buffer, std::span<const TColorVertex> vertices) override
    {
        return FillDynamicVertexBuffer(buffer, vertices.size(), [&vertices](std::span<TColorVertex> mapped) {
            if (!vertices.empty()) std::memcpy(mapped.data(), vertices.data(), vertices.size_bytes());
        });
    }

    bool FillDynamicVertexBuffer(IVertexBuffer& buffer, std::size_t count, VertexFill fill) override
    {
        auto* target = dynamic_cast<D3DVertexBuffer*>(&buffer);
        // Only a CPU-writable buffer of this device can be mapped, and only as much as it holds.
        if (target == nullptr || !target->Writable() || count > target->VertexCount()) {
            return false;
        }
        ID3D11DeviceContext* context = renderer_->DeviceContext();
        const auto lock = renderer_->LockContext();
        D3D11_MAPPED_SUBRESOURCE mapped{};
        if (context == nullptr || FAILED(context->Map(target->Buffer(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) {
            return false;
        }
        // Unmapped however fill ends: a buffer left mapped cannot be drawn from or mapped again.
        struct Unmap {
            ID3D11DeviceContext* context;
            ID3D11Buffer* buffer;
            ~Unmap() { context->Unmap(buffer, 0); }
        } const unmap{context, target->Buffer()};
        fill(std::span<TColorVertex>(static_cast<TColorVertex*>(mapped.pData), count));
        return true;
    }

    VertexBufferRef CreateLineHistory(std::uint32_t slots, std::uint32_t lineVertices) override
    {
        const std::uint64_t bytes = std::uint64_t{slots} * lineVertices * kVertexStride;
        ID3D11Device* device = renderer_->Device();
        if (device == nullptr || bytes == 0 || bytes > std::numeric_limits<UINT>::max()) {
            return nullptr;
        }
        // Default usage, read as floats by the history program. Each new line goes through a
        // one-line dynamic buffer and a copy on the device: copying into the ring directly from
        // memory (UpdateSubresource) makes Wine's Direct3D wait for the frames still reading it.
        D3D11_BUFFER_DESC desc{};
        desc.ByteWidth = static_cast<UINT>(bytes);
        desc.Usage = D3D11_USAGE_DEFAULT;
        desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
        desc.MiscFlags = 0;
        // No initial data: only slots already written are ever drawn, and a copy of the whole
        // ring from memory (up to 59 MB) would cost as much again on the host's side.
        Microsoft::WRL::ComPtr<ID3D11Buffer> buffer;
        if (FAILED(device->CreateBuffer(&desc, nullptr, &buffer))) {
            return nullptr;
        }
        D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc{};
        viewDesc.Format = DXGI_FORMAT_R32_FLOAT;
        viewDesc.ViewDimension = D3D11_SRV_DIMENSION_BUFFER;
        viewDesc.Buffer.FirstElement = 0;
        viewDesc.Buffer.NumElements = static_cast<UINT>(bytes / 4);
        Microsoft::WRL::ComPtr<ID3D11ShaderResourceView> view;
        if (FAILED(device->CreateShaderResourceView(buffer.Get(), &viewDesc, &view))) {
            return nullptr;
        }
        D3D11_BUFFER_DESC uploadDesc{};
        uploadDesc.ByteWidth = lineVertices * kVertexStride;
        uploadDesc.Usage = D3D11_USAGE_DYNAMIC;
        uploadDesc.BindFlags = D3D11_BIND_VERTEX_BUFFER;
        uploadDesc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
        Microsoft::WRL::ComPtr<ID3D11Buffer> upload;
        if (FAILED(device->CreateBuffer(&uploadDesc, nullptr, &upload))) {
            return nullptr;
        }
        try {
            return std::make_unique<D3DLineHistory>(std::move(buffer), std::move(view), std::move(upload), slots,
                                                    lineVertices);
        } catch (const std::bad_alloc&) {
            return nullptr; // the view draws without its history
        }
    }

    bool WriteHistoryLine(IVertexBuffer& ring, std::uint32_t slot, std::span<const TColorVertex> line) override
    {
        auto* target = dynamic_cast<D3DLineHistory*>(&ring);
        ID3D11DeviceContext* context = renderer_->DeviceContext();
        if (target == nullptr || context == nullptr || slot >= target->Slots() || line.size() > target->LineVertices()) {
            return false;
        }
        if (line.empty()) {
            return true;
        }
        const auto lock = renderer_->LockContext();
        D3D11_MAPPED_SUBRESOURCE mapped{};
        if (FAILED(context->Map(target->Upload(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) {
            return false;
        }
        std::memcpy(mapped.pData, line.data(), line.size_bytes());
        context->Unmap(target->Upload(), 0);
        D3D11_BOX box{};
        box.right = static_cast<UINT>(line.size_bytes());
        box.bottom = 1;
        box.back = 1;
        context->CopySubresourceRegion(target->Buffer(), 0, slot * target->LineVertices() * kVertexStride, 0, 0,
                                       target->Upload(), 0, &box);
        return true;
    }

    void DrawLineHistory(IVertexBuffer& ring, const LineHistoryDraw& draw) override
    {
        auto* source = dynamic_cast<D3DLineHistory*>(&ring);
        ID3D11DeviceContext* context = renderer_->DeviceContext();
        TDXColorShader* colour = renderer_->Shader();
        // Lines beyond the ring, or vertices beyond a slot, would be read as zeros: refuse them.
        if (source == nullptr || context == nullptr || colour == nullptr || draw.slots != source->Slots() ||
            draw.lineVertices != source->LineVertices() || draw.newest >= draw.slots || draw.behind >= draw.slots ||
            draw.first > draw.lineVertices || draw.count > draw.lineVertices - draw.first) {
            return;
        }
        if (!historyProgramTried_) {
            historyProgramTried_ = true;
            historyProgram_ = LineHistoryProgram::Create(renderer_->Device());
        }
        if (!historyProgram_) {
            return;
        }
        const auto lock = renderer_->LockContext();
        historyProgram_->Draw(context, source->View(), draw);
        // Back to the colour shader for the view's own draws; its matrices come with the next
        // SetMatrices.
        colour->Activate(context);
        ID3D11Buffer* matrices[] = {colour->ConstantBuffer()};
        context->VSSetConstantBuffers(0, 1, matrices);
    }

    void BeginPass() override { renderer_->BeginPass(); }
    void EndPass() override { renderer_->EndPass(); }

    std::int32_t Clear(const TFourSingleArray& color) override { return renderer_->Clear(color); }

    std::int32_t Present() override { return renderer_->Present(); }
    std::int32_t TestPresent() override { return renderer_->TestPresent(); }
    void SetVSync(bool on) override { renderer_->SetVSync(on); }

    std::int32_t SetMatrices(const Matrix4& model, const Matrix4& view, const Matrix4& projection) override
    {
        TDXColorShader* shader = renderer_->Shader();
        if (shader == nullptr) {
            return E_FAIL;
        }
        const auto lock = renderer_->LockContext();
        return shader->SetMatrices(renderer_->DeviceContext(), model, view, projection);
    }

    void Draw(IVertexBuffer* buffer, Topology topology, std::uint32_t count, std::uint32_t start) override
    {
        ID3D11DeviceContext* context = renderer_->DeviceContext();
        if (context == nullptr) {
            return;
        }
        const auto lock = renderer_->LockContext();
        auto* source = dynamic_cast<D3DVertexBuffer*>(buffer);
        ID3D11Buffer* buffers[] = {source != nullptr ? source->Buffer() : nullptr};
        const UINT strides[] = {kVertexStride};
        const UINT offsets[] = {0};
        context->IASetVertexBuffers(0, 1, buffers, strides, offsets);
        context->IASetPrimitiveTopology(ToD3DTopology(topology));

        // Vertices past the end of the buffer would be fetched as zeros and drawn as lines to the
        // origin: draw only what the buffer holds.
        const std::size_t available = source != nullptr ? source->VertexCount() : 0;
        if (start >= available) {
            return;
        }
        const std::size_t drawable = std::min<std::size_t>(count, available - start);
        if (drawable == 0) {
            return;
        }
        context->Draw(static_cast<UINT>(drawable), start);
    }

private:
    std::unique_ptr<TDXRenderer> renderer_;
    std::unique_ptr<LineHistoryProgram> historyProgram_;
    bool historyProgramTried_ = false;
    CountedDeviceBytes counted_;
};

class D3DRendererFactory final : public IRendererFactory {
public:
    explicit D3DRendererFactory(PFN_D3D11_CREATE_DEVICE create) : devices_(create) {}

    std::unique_ptr<IRenderer> Create(void* window, int width, int height, std::uint32_t aaLevel) override
    {
        // One back buffer of 4 bytes a pixel for each sample: the swap chain's only buffer.
        const std::uint64_t backBuffer = static_cast<std::uint64_t>(std::max(width, 0)) *
                                         static_cast<std::uint64_t>(std::max(height, 0)) * 4u * aaLevel;
        return std::make_unique<D3DRenderer>(
            std::make_unique<TDXRenderer>(static_cast<HWND>(window), width, height, aaLevel, devices_.Acquire()),
            backBuffer);
    }

private:
    SharedDeviceSource devices_;
};

} // namespace

std::unique_ptr<IRendererFactory> CreateD3DRendererFactory(PFN_D3D11_CREATE_DEVICE create)
{
    return std::make_unique<D3DRendererFactory>(create);
}

} // namespace ondavix
