#pragma once
// The demo's two looks for a view: the classic black one and a "Modern" one in the system's
// button colours. Colours that the 3D scene draws with are resolved from the system colours
// at the moment the scheme is made (alpha byte 0); window colours keep the system colour
// reference, which the window system resolves itself.
#include "ondavix/OndavixDefs.h"

#include <cstdint>

namespace quellmoor {

struct ColourScheme {
    std::uint32_t fontColor;
    std::int32_t gradientGrid;
    std::uint32_t spectrumBackColor;
    std::uint32_t panelColor;
    std::uint32_t backgroundColorText;
    std::uint32_t gridColor;
    std::uint32_t spectrumColor;
    std::int32_t borderStyle;
};

// The window toolkit's reference to the system's button face colour.
inline constexpr std::uint32_t kButtonFaceReference = 0xFF00000Fu;

ColourScheme ClassicColourScheme();
ColourScheme ModernColourScheme();

// Overwrites the eight scheme fields of the record; all other fields stay.
void ApplyColourScheme(const ColourScheme& scheme, t_Tavorin_Params& params);

} // namespace quellmoor
