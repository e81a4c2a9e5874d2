#pragma once
// The drawing side of a view, behind a seam: a renderer for one window (on Windows the Direct3D 11
// TDXRenderer with its colour shader, src/d3d), the vertex buffers on its device, and the few
// operations a frame needs. Tests use a fake that records the calls.
#include <cstdint>
#include <memory>
#include <span>

#include "scene/ColorVertex.h"
#include "scene/Matrix4.h"

namespace ondavix {

// A vertex buffer on the renderer's device; destroying it releases the buffer.
class IVertexBuffer {
public:
    virtual ~IVertexBuffer() = default;
};
using VertexBufferRef = std::unique_ptr<IVertexBuffer>;

enum class Topology { LineList, LineStrip };

class IRenderer {
public:
    virtual ~IRenderer() = default;

    // Raw ID3D11Device / ID3D11DeviceContext pointers for the host (no reference given).
    virtual void* Device() const = 0;
    virtual void* DeviceContext() const = 0;

    // An immutable (default-usage) buffer created with its contents; null when creation failed.
    virtual VertexBufferRef CreateStaticVertexBuffer(std::span<const TColorVertex> vertices) = 0;
    // A CPU-writable dynamic buffer created with its first contents; null when creation failed.
    virtual VertexBufferRef CreateDynamicVertexBuffer(std::span<const TColorVertex> vertices) = 0;
    // Rewrites a dynamic buffer whole with discard; false when it could not be mapped.
    virtual bool WriteDynamicVertexBuffer(IVertexBuffer& buffer, std::span<const TColorVertex> vertices) = 0;
    // A buffer of vertexCount zero vertices kept on the device and rewritten in parts (the lines
    // of a history, one per frame); null when creation failed.
    virtual VertexBufferRef CreatePartlyWrittenVertexBuffer(std::size_t vertexCount) = 0;
    // Rewrites vertices first .. first + size - 1 of such a buffer; false when they do not fit it.
    virtual bool WriteVertexRange(IVertexBuffer& buffer, std::size_t first, std::span<const TColorVertex> vertices) = 0;
    // What is drawn from now on is blended towards what the target already shows by `fade`: 0 draws
    // as it is (no blending, the default), 1 leaves the target unchanged.
    virtual void SetFade(float fade) = 0;

    // HRESULT-style results: negative is failure.
    virtual std::int32_t Clear(const TFourSingleArray& color) = 0;
    virtual std::int32_t Present() = 0;
    virtual std::int32_t SetMatrices(const Matrix4& model, const Matrix4& view, const Matrix4& projection) = 0;
    // Binds the buffer (null binds none) at slot 0, stride 28, offset 0, sets the topology, draws.
    virtual void Draw(IVertexBuffer* buffer, Topology topology, std::uint32_t count, std::uint32_t start) = 0;
};

class IRendererFactory {
public:
    virtual ~IRendererFactory() = default;
    // Creates a renderer for the window, or throws OndavixError ("Failed to initialize Direct3D 11!",
    // or the shader's own message).
    virtual std::unique_ptr<IRenderer> Create(void* window, int width, int height, std::uint32_t aaLevel) = 0;
};

} // namespace ondavix
