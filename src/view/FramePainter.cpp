#include "view/FramePainter.h"

#include "base/OndavixError.h"
#include "scene/ArgbColor.h"
#include "scene/BandBarMesh.h"
#include "scene/GridMesh.h"
#include "scene/LogFrequencyAxis.h"
#include "scene/MatrixMath.h"

namespace ondavix {

VertexBufferRef FramePainter::MakeGrid(IRenderer& renderer, const ViewSettings& settings) {
    const auto vertices = settings.gradientGrid ? GradientGridVertices(settings.gridColor, settings.backgroundColor)
                                                : PlainGridVertices();
    VertexBufferRef buffer = renderer.CreateStaticVertexBuffer(vertices);
    if (!buffer && !settings.suppressErrors) throw OndavixError("Error: CreateBuffer() grid vertexes.");
    return buffer;
}

void FramePainter::Paint(IRenderer& renderer, const SceneBuffers& buffers, const FrameDrawing& drawing,
                         const ViewSettings& settings, std::uint32_t fftSize) {
    SetupRenderState(renderer, settings);
    DrawGrid(renderer, buffers);
    const VisibleRange range = ShownRange(drawing, settings, fftSize);
    DrawHistory(renderer, buffers, drawing.history, settings, range);
    SetSpectrumMatrices(renderer, settings);
    // The held peaks first: where they meet the line, the line stays in front.
    DrawPeaks(renderer, buffers, drawing, range);
    DrawLine(renderer, buffers, range);
}

void FramePainter::SetupRenderState(IRenderer& renderer, const ViewSettings& settings) {
    renderer.Clear(ArgbToFloats(settings.backgroundColor));
    world_ = GridWorldMatrix();
    renderer.SetMatrices(world_, SceneViewMatrix(SpectrumCameraX(1.0, 0.0)), SceneProjectionMatrix());
}

void FramePainter::DrawGrid(IRenderer& renderer, const SceneBuffers& buffers) {
    renderer.Draw(buffers.grid.get(), Topology::LineList, kGridVertexCount, 0);
}

VisibleRange FramePainter::ShownRange(const FrameDrawing& drawing, const ViewSettings& settings,
                                      std::uint32_t fftSize) {
    const VisibleRange linear = ComputeVisibleRange(fftSize, settings.zoom, settings.scroll);
    if (!drawing.bars.empty()) {
        // Bars stand in the line's model x: those reaching into the stretch the line shows, which
        // the frame cut them to.
        const LineStretch shown = ShownLineStretch(fftSize, settings.zoom, settings.scroll);
        return BarsVisibleRange(drawing.bars, shown.left, shown.right);
    }
    if (drawing.lineAxis) return LogVisibleRange(*drawing.lineAxis, linear);
    return linear;
}

// The lines behind the newest in one draw: each a step further back and further faded towards the
// background.
void FramePainter::DrawHistory(IRenderer& renderer, const SceneBuffers& buffers, const LineHistoryRing& ring,
                               const ViewSettings& settings, VisibleRange range) {
    if (!buffers.history || ring.filled < 2 || range.count == 0) return;
    LineHistoryDraw draw;
    draw.model = SpectrumWorldMatrix(settings.zoom);
    draw.view = SceneViewMatrix(SpectrumCameraX(settings.zoom, settings.scroll));
    draw.projection = SceneProjectionMatrix();
    draw.fadeColor = ArgbToFloats(settings.backgroundColor);
    draw.slots = ring.slots;
    draw.newest = ring.newest;
    draw.behind = ring.filled - 1;
    draw.lineVertices = ring.lineVertices;
    draw.first = range.start;
    draw.count = range.count;
    draw.depthStep = 0.4f; // world units between neighbouring lines
    renderer.DrawLineHistory(*buffers.history, draw);
}

void FramePainter::SetSpectrumMatrices(IRenderer& renderer, const ViewSettings& settings) {
    world_ = SpectrumWorldMatrix(settings.zoom);
    renderer.SetMatrices(world_, SceneViewMatrix(SpectrumCameraX(settings.zoom, settings.scroll)),
                         SceneProjectionMatrix());
}

void FramePainter::DrawPeaks(IRenderer& renderer, const SceneBuffers& buffers, const FrameDrawing& drawing,
                             VisibleRange range) {
    if (!drawing.peakLineBuilt || !buffers.peak) return;
    renderer.Draw(buffers.peak.get(), Topology::LineStrip, range.count, range.start);
}

void FramePainter::DrawLine(IRenderer& renderer, const SceneBuffers& buffers, VisibleRange range) {
    if (buffers.line) renderer.Draw(buffers.line.get(), Topology::LineStrip, range.count, range.start);
}

} // namespace ondavix
