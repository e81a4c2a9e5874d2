#pragma once
// Transforms of one frame and the part of the spectrum line that zoom and scroll select. Grid and
// line share one camera 15 units in front of the plane z = 0; zoom stretches the line along x and
// scroll moves the camera along x, while the grid stays in place.
#include <cstdint>

#include "scene/Matrix4.h"

namespace ondavix {

// Scales the grid's model space (x 0..2003.4, y 0..1) to world units.
Matrix4 GridWorldMatrix();

// As the grid's at zoom 1, stretched along x by the zoom.
Matrix4 SpectrumWorldMatrix(double zoom);

// Camera x for the spectrum draw: at scroll 1 the right end of the stretched line stays near the
// right edge of the picture; at zoom 1 scroll has no effect. The grid's camera is this at zoom 1.
float SpectrumCameraX(double zoom, double scroll);

// Looks from (cameraX, 5.6, -15) straight at (cameraX, 5.6, 0).
Matrix4 SceneViewMatrix(float cameraX);

// Perspective with a vertical field of view of pi/4, aspect 1 whatever the panel's shape, near 1,
// far 50000.
Matrix4 SceneProjectionMatrix();

struct VisibleRange {
    std::uint32_t start;
    std::uint32_t count;
};

// Vertices of the line (the buffer holds fftSize - 1) to draw as a strip. The whole band shows all
// but the last vertex. Inputs the zoom/scroll formula does not keep inside the buffer (zoom below
// 1 with scroll, zoom 0, negative or non-finite, scroll outside 0..1) are clamped: start to
// 0..fftSize-2, count to the vertices left after start; NaN intermediate results count as 0.
VisibleRange ComputeVisibleRange(std::uint32_t fftSize, double zoom, double scroll);

// The stretch of the line's model x that zoom and scroll show: from the first vertex drawn to the
// last (values start + 1 and start + count of ComputeVisibleRange, value i at x = i * xstep). The
// line ends there, so whatever else stands on its axis (the bands' bars) is clipped to it. Empty
// (left > right) when no vertex is drawn.
struct LineStretch {
    double left = 0.0;
    double right = 0.0;
    bool operator==(const LineStretch&) const = default;
};
LineStretch ShownLineStretch(std::uint32_t fftSize, double zoom, double scroll);

} // namespace ondavix
