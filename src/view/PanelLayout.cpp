#include "view/PanelLayout.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace ondavix {
namespace {

int Saturated(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

PanelLayout ComputeCaptionLayout(int viewWidth, int viewHeight, int fontSize) {
    const std::int64_t font = fontSize;
    const std::int64_t innerLeft = 7 * font;
    // 2.5 font sizes, truncated toward zero: 5 * font / 2 in integers truncates the same way.
    const std::int64_t bottomMargin = 5 * font / 2;
    const int innerHeight = Saturated(viewHeight - bottomMargin);
    PanelLayout layout{};
    layout.innerLeft = Saturated(innerLeft);
    layout.innerTop = 1;
    layout.innerWidth = Saturated(viewWidth - innerLeft - 1);
    layout.innerHeight = innerHeight;
    layout.levelLabelLeft = 3;
    layout.levelLabelTop = 2;
    layout.freqLabelLeft = 2;
    // The panel's lower edge, since its top is 1.
    layout.freqLabelTop = Saturated(static_cast<std::int64_t>(innerHeight) + 1);
    return layout;
}

} // namespace ondavix
