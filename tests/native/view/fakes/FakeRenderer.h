#pragma once
// A renderer that draws nothing and writes down what a view asks of it. Renderers and buffers are
// owned by the view, so everything worth checking goes into a RenderLog owned by the factory,
// which outlives the views. The render thread writes the log while a test reads it: all access
// goes through the log's lock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/OndavixError.h"
#include "view/RenderBackend.h"

namespace ondavix::fakes {

struct RendererCreation {
    void* window;
    int width, height;
    std::uint32_t aaLevel;
    int renderersAliveBefore; // a window gets one swap chain at a time
};

struct DrawCall {
    int buffer; // id of the bound buffer, 0 for none
    Topology topology;
    std::uint32_t count, start;
};

struct MatricesCall {
    Matrix4 model, view, projection;
};

// Everything recorded, copied out as one consistent snapshot.
struct RenderRecord {
    std::vector<RendererCreation> creations;
    int renderersAlive = 0;
    // One entry per call, in call order: "Clear", "SetMatrices", "Present", "Draw(#id,LineList,26,0)",
    // "CreateStatic(#id,26)", "CreateDynamic(#id,2047)", "Write(#id,2047)", "WriteFailed(#id)".
    std::vector<std::string> ops;
    std::vector<TFourSingleArray> clears;
    std::vector<DrawCall> draws;
    std::vector<LineHistoryDraw> histories;
    std::vector<MatricesCall> matrices;
    int presents = 0;
    int presentTests = 0;
    // Buffers written or drawn through a renderer other than the one that made them.
    int foreignBufferUses = 0;
    int dynamicBuffersReleased = 0;
    int staticBuffersReleased = 0;
    // Contents last given to a static buffer (the grid), and to a dynamic buffer (created or
    // written) with how often it was written.
    std::vector<TColorVertex> lastGrid;
    std::vector<TColorVertex> lastLine;
    int lineWrites = 0;
    // A shared device draws a view's frame between BeginPass and EndPass: drawing calls made
    // outside a pass, and presents made inside one (they may wait for the display holding the
    // device), are counted; so are passes ended that were never begun.
    int passes = 0;
    int drawsOutsidePass = 0;
    int presentsInsidePass = 0;
    int unbalancedPassEnds = 0;
};

class RenderLog {
public:
    // Failures a test can ask for; read at the moment of the call.
    std::atomic<bool> failCreateRenderer{false};
    std::atomic<bool> failStaticBuffer{false};
    std::atomic<bool> failDynamicBuffer{false};
    std::atomic<bool> failMap{false};
    std::atomic<bool> failLineHistory{false};
    // A draw that throws, as a backend failing in the middle of a frame would.
    std::atomic<bool> throwOnDraw{false};
    // What the next Presents return (0 is success); a lost device answers with a DXGI error.
    std::atomic<std::int32_t> presentResult{0};
    std::atomic<std::int32_t> testPresentResult{0};
    // Passes open now across the log's renderers: a failed frame must not leave the device held.
    std::atomic<int> openPasses{0};

    RenderRecord Read() const {
        std::lock_guard lock(mutex_);
        return record_;
    }
    // Forgets the calls so far; what they built stays (creations, live renderers, grid and line).
    void ForgetCalls() {
        std::lock_guard lock(mutex_);
        RenderRecord fresh;
        fresh.creations = record_.creations;
        fresh.renderersAlive = record_.renderersAlive;
        fresh.lastGrid = record_.lastGrid;
        fresh.lastLine = record_.lastLine;
        record_ = std::move(fresh);
    }
    template <class F>
    void Update(F&& change) {
        std::lock_guard lock(mutex_);
        change(record_);
    }
    int NextBufferId() { return ++lastBufferId_; }

private:
    mutable std::mutex mutex_;
    RenderRecord record_;
    std::atomic<int> lastBufferId_{0};
};

inline const char* TopologyName(Topology topology) {
    return topology == Topology::LineList ? "LineList" : "LineStrip";
}

class FakeVertexBuffer final : public IVertexBuffer {
public:
    FakeVertexBuffer(RenderLog& log, const IRenderer* owner, bool dynamic, std::size_t vertexCount)
        : log_(log), owner_(owner), id_(log.NextBufferId()), dynamic_(dynamic), vertexCount_(vertexCount) {}
    ~FakeVertexBuffer() override {
        log_.Update([&](RenderRecord& r) { ++(dynamic_ ? r.dynamicBuffersReleased : r.staticBuffersReleased); });
    }
    int Id() const { return id_; }
    const IRenderer* Owner() const { return owner_; }
    std::size_t VertexCount() const { return vertexCount_; }

private:
    RenderLog& log_;
    const IRenderer* owner_;
    int id_;
    bool dynamic_;
    std::size_t vertexCount_;
};

class FakeRenderer final : public IRenderer {
public:
    explicit FakeRenderer(RenderLog& log) : log_(log) {
        log_.Update([](RenderRecord& r) { ++r.renderersAlive; });
    }
    ~FakeRenderer() override {
        log_.Update([](RenderRecord& r) { --r.renderersAlive; });
    }

    void* Device() const override { return const_cast<int*>(&device_); }
    void* DeviceContext() const override { return const_cast<int*>(&context_); }

    VertexBufferRef CreateStaticVertexBuffer(std::span<const TColorVertex> vertices) override {
        if (log_.failStaticBuffer) return nullptr;
        auto buffer = std::make_unique<FakeVertexBuffer>(log_, this, false, vertices.size());
        const std::string op = "CreateStatic(#" + std::to_string(buffer->Id()) + "," + std::to_string(vertices.size()) + ")";
        log_.Update([&](RenderRecord& r) {
            r.ops.push_back(op);
            r.lastGrid.assign(vertices.begin(), vertices.end());
        });
        return buffer;
    }
    VertexBufferRef CreateDynamicVertexBuffer(std::span<const TColorVertex> vertices) override {
        if (log_.failDynamicBuffer) return nullptr;
        auto buffer = std::make_unique<FakeVertexBuffer>(log_, this, true, vertices.size());
        const std::string op = "CreateDynamic(#" + std::to_string(buffer->Id()) + "," + std::to_string(vertices.size()) + ")";
        log_.Update([&](RenderRecord& r) {
            r.ops.push_back(op);
            r.lastLine.assign(vertices.begin(), vertices.end());
        });
        return buffer;
    }
    bool WriteDynamicVertexBuffer(IVertexBuffer& buffer, std::span<const TColorVertex> vertices) override {
        const auto& target = static_cast<FakeVertexBuffer&>(buffer);
        const int id = target.Id();
        CheckOwner(&buffer);
        // Like a real buffer, one cannot take more vertices than it was made for.
        if (log_.failMap || vertices.size() > target.VertexCount()) {
            Op("WriteFailed(#" + std::to_string(id) + ")");
            return false;
        }
        const std::string op = "Write(#" + std::to_string(id) + "," + std::to_string(vertices.size()) + ")";
        log_.Update([&](RenderRecord& r) {
            r.ops.push_back(op);
            r.lastLine.assign(vertices.begin(), vertices.end());
            ++r.lineWrites;
        });
        return true;
    }

    bool FillDynamicVertexBuffer(IVertexBuffer& buffer, std::size_t count, VertexFill fill) override {
        const auto& target = static_cast<FakeVertexBuffer&>(buffer);
        CheckOwner(&buffer);
        if (log_.failMap || count > target.VertexCount()) {
            Op("WriteFailed(#" + std::to_string(target.Id()) + ")");
            return false;
        }
        // Mapped memory holds whatever it held: a vertex fill leaves unwritten shows as this.
        constexpr float kStale = -12345.0f;
        std::vector<TColorVertex> mapped(count, TColorVertex{kStale, kStale, kStale, kStale, kStale, kStale, kStale});
        fill(mapped);
        return WriteDynamicVertexBuffer(buffer, mapped);
    }

    void BeginPass() override {
        ++openPasses_;
        ++log_.openPasses;
        log_.Update([](RenderRecord& r) { ++r.passes; });
    }
    void EndPass() override {
        if (openPasses_.fetch_sub(1) <= 0) {
            ++openPasses_;
            log_.Update([](RenderRecord& r) { ++r.unbalancedPassEnds; });
            return;
        }
        --log_.openPasses;
    }
    bool InPass() const { return openPasses_.load() > 0; }

    std::int32_t Clear(const TFourSingleArray& color) override {
        CheckInPass();
        log_.Update([&](RenderRecord& r) {
            r.ops.push_back("Clear");
            r.clears.push_back(color);
        });
        return 0;
    }
    VertexBufferRef CreateLineHistory(std::uint32_t slots, std::uint32_t lineVertices) override {
        if (log_.failDynamicBuffer || log_.failLineHistory) {
            Op("CreateHistoryFailed(" + std::to_string(slots) + "x" + std::to_string(lineVertices) + ")");
            return nullptr;
        }
        auto buffer = std::make_unique<FakeVertexBuffer>(log_, this, true, std::size_t{slots} * lineVertices);
        Op("CreateHistory(#" + std::to_string(buffer->Id()) + "," + std::to_string(slots) + "x" +
           std::to_string(lineVertices) + ")");
        return buffer;
    }
    bool WriteHistoryLine(IVertexBuffer& ring, std::uint32_t slot, std::span<const TColorVertex> line) override {
        const auto& target = static_cast<FakeVertexBuffer&>(ring);
        CheckOwner(&ring);
        Op("WriteHistory(#" + std::to_string(target.Id()) + "," + std::to_string(slot) + "," +
           std::to_string(line.size()) + ")");
        return true;
    }
    void DrawLineHistory(IVertexBuffer& ring, const LineHistoryDraw& draw) override {
        const int id = static_cast<FakeVertexBuffer&>(ring).Id();
        CheckOwner(&ring);
        CheckInPass();
        log_.Update([&](RenderRecord& r) {
            r.ops.push_back("History(#" + std::to_string(id) + ")");
            r.histories.push_back(draw);
        });
    }
    std::int32_t Present() override {
        CheckOutsidePass();
        log_.Update([](RenderRecord& r) {
            r.ops.push_back("Present");
            ++r.presents;
        });
        return log_.presentResult.load();
    }
    void SetVSync(bool on) override { vsync_ = on; }
    bool VSync() const { return vsync_; }
    std::int32_t TestPresent() override {
        CheckOutsidePass();
        log_.Update([](RenderRecord& r) {
            r.ops.push_back("TestPresent");
            ++r.presentTests;
        });
        return log_.testPresentResult.load();
    }
    std::int32_t SetMatrices(const Matrix4& model, const Matrix4& view, const Matrix4& projection) override {
        CheckInPass();
        log_.Update([&](RenderRecord& r) {
            r.ops.push_back("SetMatrices");
            r.matrices.push_back({model, view, projection});
        });
        return 0;
    }
    void Draw(IVertexBuffer* buffer, Topology topology, std::uint32_t count, std::uint32_t start) override {
        if (log_.throwOnDraw) throw std::runtime_error("draw failed");
        const int id = buffer ? static_cast<FakeVertexBuffer*>(buffer)->Id() : 0;
        CheckOwner(buffer);
        CheckInPass();
        const std::string op = std::string("Draw(#") + std::to_string(id) + "," + TopologyName(topology) + "," +
                               std::to_string(count) + "," + std::to_string(start) + ")";
        log_.Update([&](RenderRecord& r) {
            r.ops.push_back(op);
            r.draws.push_back({id, topology, count, start});
        });
    }

private:
    void CheckInPass() {
        if (!InPass()) log_.Update([](RenderRecord& r) { ++r.drawsOutsidePass; });
    }
    void CheckOutsidePass() {
        if (InPass()) log_.Update([](RenderRecord& r) { ++r.presentsInsidePass; });
    }
    void CheckOwner(const IVertexBuffer* buffer) {
        if (buffer && static_cast<const FakeVertexBuffer*>(buffer)->Owner() != this) {
            log_.Update([](RenderRecord& r) { ++r.foreignBufferUses; });
        }
    }
    void Op(std::string op) {
        log_.Update([&](RenderRecord& r) { r.ops.push_back(std::move(op)); });
    }

    RenderLog& log_;
    int device_ = 0;
    int context_ = 0;
    bool vsync_ = false;
    std::atomic<int> openPasses_{0};
};

// What a failed renderer creation reports as its platform code (DXGI_ERROR_UNSUPPORTED).
constexpr std::int32_t kFailedCreationCode = static_cast<std::int32_t>(0x887A0004u);

class FakeRendererFactory final : public IRendererFactory {
public:
    RenderLog log;

    std::unique_ptr<IRenderer> Create(void* window, int width, int height, std::uint32_t aaLevel) override {
        log.Update([&](RenderRecord& r) { r.creations.push_back({window, width, height, aaLevel, r.renderersAlive}); });
        if (log.failCreateRenderer) throw OndavixError("Failed to initialize Direct3D 11!", kFailedCreationCode);
        return std::make_unique<FakeRenderer>(log);
    }
};

} // namespace ondavix::fakes
