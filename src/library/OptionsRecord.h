#pragma once
// Reading and applying the options record of the C interface on a view.
#include "ondavix/OndavixDefs.h"

namespace ondavix {

class TTavorin;

// Whether the record's Size names a layout this library knows.
bool KnownOptionsSize(const t_Tavorin_Options& options);

// Writes every field of a record of a known size (Size stays).
void FillOptions(const TTavorin& view, t_Tavorin_Options& options);

// Applies a whole record of a known size, or throws and changes nothing when a field is out of
// range (Reserved must be 0).
void ApplyOptions(TTavorin& view, const t_Tavorin_Options& options);

} // namespace ondavix
