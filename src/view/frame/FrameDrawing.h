#pragma once
// What the frames have built for the view to draw, kept from frame to frame: a frame that ends
// early (a source with nothing new) leaves the previous frame's in place.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include <vector>

#include "scene/BandBarMesh.h"
#include "scene/FrameTransforms.h"
#include "scene/LogFrequencyAxis.h"
#include "view/ViewOptions.h"

namespace ondavix {

// The ring of recent lines on the device: `slots` lines of `lineVertices` vertices each, the newest
// in slot `newest`, `filled` of them written since the ring started.
struct LineHistoryRing {
    std::uint32_t slots = 0;
    std::uint32_t lineVertices = 0;
    std::uint32_t newest = 0;
    std::uint32_t filled = 0;
    // The device refused a ring of this shape: asked for again only for another shape or device.
    bool refused = false;
};

struct FrameDrawing {
    std::optional<LogFrequencyAxis> lineAxis; // the axis of the line in the line buffer
    bool peakLineBuilt = false;               // the peak buffer holds this frame's peak line
    LineHistoryRing history;
    std::optional<ViewOptions> builtWith;     // the options the last frame built was drawn with
    // When the line last differed from the one before (LineChangeStage); none before the first.
    std::optional<std::chrono::steady_clock::time_point> lineChangedAt;
    std::vector<BarSpan> bars;                // with bands: where each band's bar stands; else empty
    LineStretch builtShown;                   // the shown stretch the last frame built cut its bars to
    // The vertices the line's and the peak's buffers were made with (each valid while it exists):
    // a buffer of another size is made anew.
    std::size_t lineBufferVertices = 0;
    std::size_t peakBufferVertices = 0;
};

} // namespace ondavix
