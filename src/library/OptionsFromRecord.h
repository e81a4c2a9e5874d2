#pragma once
// The view's options as the C interface's options record gives them, before the view checks their
// ranges.
#include "ondavix/OndavixDefs.h"
#include "view/ViewOptions.h"

namespace ondavix {

// Throws OndavixError for what the record itself rules out (an unknown scale, Reserved not 0);
// OptionsUsable judges the rest.
ViewOptions OptionsFromRecord(const t_Tavorin_Options& record);

} // namespace ondavix
