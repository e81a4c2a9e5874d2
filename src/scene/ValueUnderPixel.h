#pragma once
// Which value of the drawn line a pixel column of the inner panel shows. At zoom 1 a column covers
// several values, and the line drawn through it reaches up to the loudest of them: a host reading
// the value under a peak it sees must get that peak, not the value nearest the column's centre.
#include <cstdint>
#include <optional>
#include <span>

#include "scene/LogFrequencyAxis.h"

namespace ondavix {

// The index of the loudest value whose place on the line falls inside pixel column `pixel`
// ([pixel, pixel + 1) from the panel's left edge), or of the value nearest the column's centre when
// none falls inside (zoomed in further than a value per pixel). Only values the frame draws count
// (those of ComputeVisibleRange, moved to the axis when there is one; vertex v holds value v + 1).
// Nothing when the column shows no drawn value, or for fewer than 2 values or a width below 1.
std::optional<std::size_t> ValueIndexUnderPixel(std::span<const float> values, double pixel, double zoom,
                                                double scroll, int panelWidth,
                                                const std::optional<LogFrequencyAxis>& axis);

} // namespace ondavix
