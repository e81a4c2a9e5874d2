#pragma once
// Draws a frame's picture from what the frame pipeline built, in named steps: the state set up
// (the clear), the grid, the lines of the history, the held peaks, the line. Presenting is not
// its job. Runs inside the renderer's pass, on the thread that draws the frame, under the view's
// render lock.
#include <cstdint>

#include "scene/FrameTransforms.h"
#include "scene/Matrix4.h"
#include "scene/MatrixMath.h"
#include "view/RenderBackend.h"
#include "view/RenderSession.h"
#include "view/ViewSettings.h"
#include "view/frame/FrameDrawing.h"

namespace ondavix {

class FramePainter {
public:
    // The grid's buffer for the settings' grid style and colours. Raises "Error: CreateBuffer()
    // grid vertexes." when the device makes none, unless errors are suppressed.
    static VertexBufferRef MakeGrid(IRenderer& renderer, const ViewSettings& settings);

    // The picture of `fftSize` values, with the settings of the frame.
    void Paint(IRenderer& renderer, const SceneBuffers& buffers, const FrameDrawing& drawing,
               const ViewSettings& settings, std::uint32_t fftSize);

    // The world matrix last set.
    const Matrix4& WorldMatrix() const { return world_; }
    void Reset() { world_ = IdentityMatrix(); }

private:
    void SetupRenderState(IRenderer& renderer, const ViewSettings& settings);
    void DrawGrid(IRenderer& renderer, const SceneBuffers& buffers);
    // The part of the line (or the bars) the settings' zoom and scroll show.
    static VisibleRange ShownRange(const FrameDrawing& drawing, const ViewSettings& settings, std::uint32_t fftSize);
    static void DrawHistory(IRenderer& renderer, const SceneBuffers& buffers, const LineHistoryRing& ring,
                            const ViewSettings& settings, VisibleRange range);
    void SetSpectrumMatrices(IRenderer& renderer, const ViewSettings& settings);
    static void DrawPeaks(IRenderer& renderer, const SceneBuffers& buffers, const FrameDrawing& drawing,
                          VisibleRange range);
    static void DrawLine(IRenderer& renderer, const SceneBuffers& buffers, VisibleRange range);

    Matrix4 world_{};
};

} // namespace ondavix
