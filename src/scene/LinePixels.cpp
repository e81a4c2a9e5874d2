#include "scene/LinePixels.h"

#include "scene/FrameTransforms.h"

namespace ondavix {
namespace {

// The projection's x scale over the line's distance from the camera (15 - 0.01): normalised device
// x per world unit beside the camera. The projection keeps aspect 1 whatever the panel's shape.
double NdcPerWorldUnit() {
    constexpr double kLineDistance = 15.0 - 0.01;
    return SceneProjectionMatrix().m[0][0] / kLineDistance;
}

double WorldPerModelUnit(double zoom) {
    return SpectrumWorldMatrix(zoom).m[0][0];
}

} // namespace

double LinePixelAtModelX(double modelX, double zoom, double scroll, int panelWidth) {
    const double ndc = (modelX * WorldPerModelUnit(zoom) - SpectrumCameraX(zoom, scroll)) * NdcPerWorldUnit();
    return (ndc + 1.0) / 2.0 * panelWidth;
}

double LineModelXAtPixel(double pixel, double zoom, double scroll, int panelWidth) {
    const double ndc = pixel / panelWidth * 2.0 - 1.0;
    return (ndc / NdcPerWorldUnit() + SpectrumCameraX(zoom, scroll)) / WorldPerModelUnit(zoom);
}

} // namespace ondavix
