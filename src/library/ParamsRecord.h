#pragma once
// Reading and applying the parameter record of the C interface on a view.
#include "ondavix/OndavixDefs.h"

namespace ondavix {

class TTavorin;

// Zero-fills the record, then writes its fields in record order. Throws when the view has no
// renderer (the record then stays all zero).
void FillParams(const TTavorin& view, t_Tavorin_Params& params);

// Applies the fields in record order through the view's setters; Device and DeviceContext are not
// read. Throws at the first step that fails; the steps before it keep their effect.
void ApplyParams(TTavorin& view, const t_Tavorin_Params& params);

} // namespace ondavix
