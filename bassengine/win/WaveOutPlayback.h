#pragma once
// The system's output devices through the waveOut API, for the engine's output (BASS_Init).
#include "OutputSink.h"

#include <memory>

namespace bassengine {

std::unique_ptr<OutputBackend> makeWaveOutPlayback();

} // namespace bassengine
