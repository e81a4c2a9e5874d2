#pragma once
// The held peaks as a second line in the peak colour, on the same axis as the line, when peak hold
// is on; with bands, a cap on each bar as the bar is drawn (cut to the shown stretch), in a buffer
// the size of the line's. Failing values were reported by the line itself: the peaks' are only
// left out.
#include <vector>

#include "scene/ArgbColor.h"
#include "scene/BandBarMesh.h"
#include "scene/FrequencyLineMesh.h"
#include "view/frame/FrameStage.h"

namespace ondavix {

class PeakLineStage final : public FrameStage {
public:
    StageResult Process(LineFrame& frame) override {
        frame.drawing.peakLineBuilt = false;
        if (!frame.settings.options.peakHold) return StageResult::Continue;
        if (vertices_.size() != frame.vertices.size()) vertices_.assign(frame.vertices.size(), TColorVertex{});
        const TFourSingleArray colour = ArgbToFloats(frame.settings.options.peakColor);
        if (!frame.bands.empty()) {
            // A cap on each band's bar.
            BuildBarCapVertices(frame.line.peaks, frame.shownBars, frame.line.amplitude, colour, vertices_);
        } else {
            BuildSpectrumVertices(frame.line.peaks, frame.line.amplitude, frame.settings.spectrumColor, vertices_);
            if (const auto& axis = frame.shape.mapping.Axis()) PlaceOnLogAxis(*axis, vertices_);
            for (TColorVertex& vertex : vertices_) {
                vertex.r = colour.r;
                vertex.g = colour.g;
                vertex.b = colour.b;
                vertex.a = colour.a;
            }
        }
        VertexBufferRef& buffer = frame.buffers.peak;
        if (buffer && frame.drawing.peakBufferVertices == vertices_.size()) {
            frame.drawing.peakLineBuilt = frame.device.WriteDynamicVertexBuffer(*buffer, vertices_);
            return StageResult::Continue;
        }
        buffer.reset(); // made anew for another number of vertices
        buffer = frame.device.CreateDynamicVertexBuffer(vertices_);
        frame.drawing.peakBufferVertices = vertices_.size();
        frame.drawing.peakLineBuilt = buffer != nullptr;
        return StageResult::Continue;
    }

private:
    std::vector<TColorVertex> vertices_;
};

} // namespace ondavix
