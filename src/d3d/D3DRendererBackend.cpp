#include "d3d/D3DRendererBackend.h"

#include <windows.h>
#include <d3d11.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "d3d/TavRenderer.h"

namespace ondavix {

namespace {

constexpr UINT kVertexStride = sizeof(TColorVertex);

class D3DVertexBuffer final : public IVertexBuffer {
public:
    D3DVertexBuffer(Microsoft::WRL::ComPtr<ID3D11Buffer> buffer, std::size_t vertexCount, bool writable)
        : buffer_(std::move(buffer)), vertexCount_(vertexCount), writable_(writable)
    {
    }

    ID3D11Buffer* Buffer() const { return buffer_.Get(); }
    std::size_t VertexCount() const { return vertexCount_; }
    bool Writable() const { return writable_; }

private:
    Microsoft::WRL::ComPtr<ID3D11Buffer> buffer_;
    std::size_t vertexCount_;
    bool writable_;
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

D3D11_PRIMITIVE_TOPOLOGY ToD3DTopology(Topology topology)
{
    return topology == Topology::LineStrip ? D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP : D3D11_PRIMITIVE_TOPOLOGY_LINELIST;
}

class D3DRenderer final : public IRenderer {
public:
    explicit D3DRenderer(std::unique_ptr<TDXRenderer> renderer) : renderer_(std::move(renderer)) {}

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
        auto* target = dynamic_cast<D3DVertexBuffer*>(&buffer);
        // Only a CPU-writable buffer of this device can be mapped, and only as much as it holds.
        if (target == nullptr || !target->Writable() || vertices.size() > target->VertexCount()) {
            return false;
        }
        ID3D11DeviceContext* context = renderer_->DeviceContext();
        D3D11_MAPPED_SUBRESOURCE mapped{};
        if (context == nullptr || FAILED(context->Map(target->Buffer(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) {
            return false;
        }
        if (!vertices.empty()) {
            std::memcpy(mapped.pData, vertices.data(), vertices.size_bytes());
        }
        context->Unmap(target->Buffer(), 0);
        return true;
    }

    VertexBufferRef CreatePartlyWrittenVertexBuffer(std::size_t vertexCount) override
    {
        if (vertexCount == 0 || vertexCount > std::numeric_limits<UINT>::max() / kVertexStride) {
            return nullptr;
        }
        // Default usage: each part is copied in by UpdateSubresource, which takes care of a draw of
        // the previous frame still reading that part.
        const std::vector<TColorVertex> zeros(vertexCount);
        return CreateVertexBuffer(renderer_->Device(), zeros, false);
    }

    bool WriteVertexRange(IVertexBuffer& buffer, std::size_t first, std::span<const TColorVertex> vertices) override
    {
        auto* target = dynamic_cast<D3DVertexBuffer*>(&buffer);
        ID3D11DeviceContext* context = renderer_->DeviceContext();
        if (target == nullptr || target->Writable() || context == nullptr || first > target->VertexCount() ||
            vertices.size() > target->VertexCount() - first) {
            return false;
        }
        if (vertices.empty()) {
            return true;
        }
        D3D11_BOX box{};
        box.left = static_cast<UINT>(first * kVertexStride);
        box.right = static_cast<UINT>((first + vertices.size()) * kVertexStride);
        box.top = 0;
        box.bottom = 1;
        box.front = 0;
        box.back = 1;
        context->UpdateSubresource(target->Buffer(), 0, &box, vertices.data(), 0, 0);
        return true;
    }

    void SetFade(float fade) override
    {
        ID3D11DeviceContext* context = renderer_->DeviceContext();
        if (context == nullptr) {
            return;
        }
        if (!(fade > 0.0f)) {
            context->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFFu);
            return;
        }
        if (!fadeState_ && !CreateFadeState()) {
            return; // drawn unfaded rather than not at all
        }
        const float keep = 1.0f - std::min(fade, 1.0f);
        const float factor[4] = {keep, keep, keep, keep};
        context->OMSetBlendState(fadeState_.Get(), factor, 0xFFFFFFFFu);
    }

    std::int32_t Clear(const TFourSingleArray& color) override { return renderer_->Clear(color); }

    std::int32_t Present() override { return renderer_->Present(); }

    std::int32_t SetMatrices(const Matrix4& model, const Matrix4& view, const Matrix4& projection) override
    {
        TDXColorShader* shader = renderer_->Shader();
        if (shader == nullptr) {
            return E_FAIL;
        }
        return shader->SetMatrices(renderer_->DeviceContext(), model, view, projection);
    }

    void Draw(IVertexBuffer* buffer, Topology topology, std::uint32_t count, std::uint32_t start) override
    {
        ID3D11DeviceContext* context = renderer_->DeviceContext();
        if (context == nullptr) {
            return;
        }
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
    // source * factor + target * (1 - factor), the factor given per draw.
    bool CreateFadeState()
    {
        ID3D11Device* device = renderer_->Device();
        if (device == nullptr) {
            return false;
        }
        D3D11_BLEND_DESC desc{};
        D3D11_RENDER_TARGET_BLEND_DESC& target = desc.RenderTarget[0];
        target.BlendEnable = TRUE;
        target.SrcBlend = D3D11_BLEND_BLEND_FACTOR;
        target.DestBlend = D3D11_BLEND_INV_BLEND_FACTOR;
        target.BlendOp = D3D11_BLEND_OP_ADD;
        target.SrcBlendAlpha = D3D11_BLEND_ONE;
        target.DestBlendAlpha = D3D11_BLEND_ZERO;
        target.BlendOpAlpha = D3D11_BLEND_OP_ADD;
        target.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
        return SUCCEEDED(device->CreateBlendState(&desc, &fadeState_));
    }

    std::unique_ptr<TDXRenderer> renderer_;
    Microsoft::WRL::ComPtr<ID3D11BlendState> fadeState_;
};

class D3DRendererFactory final : public IRendererFactory {
public:
    std::unique_ptr<IRenderer> Create(void* window, int width, int height, std::uint32_t aaLevel) override
    {
        return std::make_unique<D3DRenderer>(
            std::make_unique<TDXRenderer>(static_cast<HWND>(window), width, height, aaLevel));
    }
};

} // namespace

std::unique_ptr<IRendererFactory> CreateD3DRendererFactory()
{
    return std::make_unique<D3DRendererFactory>();
}

} // namespace ondavix
