#pragma once
// Reading and applying the options record of the C interface on a view.
#include "ondavix/OndavixDefs.h"

namespace ondavix {

class TTavorin;

// Whether the record's Size names a layout this library knows (72, 112 or 128 bytes). Only Size
// is read: the record may be shorter than this library's.
bool KnownOptionsSize(const t_Tavorin_Options& options);

// Writes the fields a record of a known size holds, and no byte beyond it (Size stays).
void FillOptions(const TTavorin& view, t_Tavorin_Options& options);

// Applies the fields a record of a known size holds (the others keep the view's values), or
// throws and changes nothing when a field is out of range (the reserved fields must be 0).
void ApplyOptions(TTavorin& view, const t_Tavorin_Options& options);

} // namespace ondavix
