#pragma once
// The drawing side of a view, behind a seam: a renderer for one window (on Windows the Direct3D 11
// TDXRenderer with its colour shader, src/d3d), the vertex buffers on its device, and the few
// operations a frame needs. Tests use a fake that records the calls.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>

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

// What writes a mapped vertex buffer: a borrowed callable, valid only for the call it is handed to.
// A std::function would copy the caller's lambda, and one that captures a frame's few locals is
// larger than its inline storage: an allocation in every frame.
class VertexFill {
public:
    template <typename Callable>
        requires(!std::same_as<std::remove_cvref_t<Callable>, VertexFill> &&
                 std::invocable<Callable&, std::span<TColorVertex>>)
    VertexFill(Callable&& callable) // NOLINT(google-explicit-constructor): passed as a lambda
        : callable_(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
          call_([](void* c, std::span<TColorVertex> vertices) {
              (*static_cast<std::remove_reference_t<Callable>*>(c))(vertices);
          }) {}

    void operator()(std::span<TColorVertex> vertices) const { call_(callable_, vertices); }

private:
    void* callable_;
    void (*call_)(void*, std::span<TColorVertex>);
};

// The earlier lines of a view, drawn from a ring of slots: the line of age a (1 .. behind, the
// oldest first) lies in slot (newest - a) mod slots, stands a * depthStep further back than the
// newest line and is blended towards fadeColor by a / slots. Each line draws vertices first ..
// first + count - 1 of its slot as a strip.
struct LineHistoryDraw {
    Matrix4 model, view, projection; // the newest line's
    TFourSingleArray fadeColor;
    std::uint32_t slots = 0;
    std::uint32_t newest = 0;
    std::uint32_t behind = 0;
    std::uint32_t lineVertices = 0;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    float depthStep = 0.0f;
};

// Present's success that says nothing could be seen of the picture (DXGI_STATUS_OCCLUDED).
constexpr std::int32_t kPresentOccluded = 0x087A0001;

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
    // Rewrites the first `count` vertices of a dynamic buffer with discard by handing them, mapped,
    // to fill, so that a line is written once, where the GPU reads it. Fill should write, not read:
    // on a graphics card the mapped memory is write-combined, and reading it back is slow (the line
    // builder reads back only its last vertex, and only when it left vertices out). False, and
    // fill not called, when the buffer could not be mapped or holds fewer vertices; an exception
    // from fill unmaps the buffer and passes on.
    virtual bool FillDynamicVertexBuffer(IVertexBuffer& buffer, std::size_t count, VertexFill fill) = 0;
    // A ring of `slots` lines of lineVertices vertices each, kept on the device and written one line
    // at a time (the history of a view); a slot holds nothing defined until it is written. Null when
    // creation failed, for lack of memory too.
    virtual VertexBufferRef CreateLineHistory(std::uint32_t slots, std::uint32_t lineVertices) = 0;
    // Rewrites one slot of such a ring; false when the line does not fit a slot.
    virtual bool WriteHistoryLine(IVertexBuffer& ring, std::uint32_t slot, std::span<const TColorVertex> line) = 0;
    // Draws the lines behind the newest in one call; the matrices and drawing state of Draw are
    // those of SetMatrices again afterwards once SetMatrices is called.
    virtual void DrawLineHistory(IVertexBuffer& ring, const LineHistoryDraw& draw) = 0;

    // A frame's drawing, from Clear to its last Draw, is one pass: views may share one device, and
    // between BeginPass and EndPass the device draws with this renderer's state alone (other views'
    // passes and buffer writes wait). The frame's source is read, and Present called, outside it:
    // with VSync, Present waits for the display without holding the device. Use RenderPass.
    virtual void BeginPass() = 0;
    virtual void EndPass() = 0;

    // HRESULT-style results: negative is failure.
    virtual std::int32_t Clear(const TFourSingleArray& color) = 0;
    virtual std::int32_t Present() = 0;
    // Whether Present waits for the display's vertical blank (sync interval 1) or shows at once.
    virtual void SetVSync(bool on) = 0;
    // Asks the swap chain whether a Present would show anything now, showing nothing (the result
    // kPresentOccluded while its window is covered).
    virtual std::int32_t TestPresent() = 0;
    virtual std::int32_t SetMatrices(const Matrix4& model, const Matrix4& view, const Matrix4& projection) = 0;
    // Binds the buffer (null binds none) at slot 0, stride 28, offset 0, sets the topology, draws.
    virtual void Draw(IVertexBuffer* buffer, Topology topology, std::uint32_t count, std::uint32_t start) = 0;
};

// One pass of a renderer for the life of the object.
class RenderPass {
public:
    explicit RenderPass(IRenderer& renderer) : renderer_(renderer) { renderer_.BeginPass(); }
    ~RenderPass() { renderer_.EndPass(); }
    RenderPass(const RenderPass&) = delete;
    RenderPass& operator=(const RenderPass&) = delete;

private:
    IRenderer& renderer_;
};

class IRendererFactory {
public:
    virtual ~IRendererFactory() = default;
    // Creates a renderer for the window, or throws OndavixError ("Failed to initialize Direct3D 11!",
    // or the shader's own message).
    virtual std::unique_ptr<IRenderer> Create(void* window, int width, int height, std::uint32_t aaLevel) = 0;
};

} // namespace ondavix
