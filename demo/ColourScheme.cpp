#include "ColourScheme.h"

#include <windows.h>

namespace quellmoor {

ColourScheme ClassicColourScheme()
{
    return ColourScheme{
        .fontColor = 0xFFFFFFu,
        .gradientGrid = 0,
        .spectrumBackColor = 0,
        .panelColor = 0,
        .backgroundColorText = 0,
        .gridColor = 0x33333333u,
        .spectrumColor = 0, // yellow to red
        .borderStyle = 0,   // lowered bevel
    };
}

ColourScheme ModernColourScheme()
{
    return ColourScheme{
        .fontColor = 0,
        .gradientGrid = -1,
        .spectrumBackColor = static_cast<std::uint32_t>(GetSysColor(COLOR_BTNFACE)),
        .panelColor = kButtonFaceReference,
        .backgroundColorText = kButtonFaceReference,
        .gridColor = static_cast<std::uint32_t>(GetSysColor(COLOR_BTNSHADOW)),
        .spectrumColor = 1, // blue to red
        .borderStyle = 1,   // no frame
    };
}

void ApplyColourScheme(const ColourScheme& scheme, t_Tavorin_Params& params)
{
    params.FontColor = scheme.fontColor;
    params.GradientGrid = scheme.gradientGrid;
    params.SpectrumBackColor = scheme.spectrumBackColor;
    params.PanelColor = scheme.panelColor;
    params.BackgroundColorText = scheme.backgroundColorText;
    params.GridColor = scheme.gridColor;
    params.SpectrumColor = scheme.spectrumColor;
    params.BorderStyle = scheme.borderStyle;
}

} // namespace quellmoor
