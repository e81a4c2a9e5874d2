#pragma once
// The system's capture devices through the waveIn API, for the engine's record device list.
#include "Capture.h"

#include <memory>

namespace bassengine {

std::unique_ptr<CaptureBackend> makeWaveInCapture();

} // namespace bassengine
