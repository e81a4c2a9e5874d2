#pragma once
// The text of the status strip for the spectrum line under the mouse: its frequency and level,
// short enough to read while the line moves. Portable: no window system involved.
#include <string>

namespace quellmoor {

// "918 Hz  -12.3 dB" below 1000 Hz, "2.0 KHz  -4.4 dB" from there on (the unit spelt as the
// view's own captions spell it). Empty for values that cannot be a point of the line (not
// finite, negative frequency), so that the strip shows nothing rather than nonsense.
std::wstring LineValueText(double frequencyHz, double levelDb);

} // namespace quellmoor
