#pragma once
// The view's options as the C interface's options record gives them, before the view checks their
// ranges, and back.
#include <cstdint>

#include "ondavix/OndavixDefs.h"
#include "view/ViewOptions.h"

namespace ondavix {

// Reads a whole (128-byte) record. Throws OndavixError for what the record itself rules out (an
// unknown scale or weighting, a reserved field not 0); OptionsUsable judges the rest.
ViewOptions OptionsFromRecord(const t_Tavorin_Options& record);

// The whole record for these options, Size included.
t_Tavorin_Options RecordFromOptions(const ViewOptions& options);

// A host's record of hostSize bytes (a known prefix of the layout) laid over the current record:
// the fields the host cannot name keep their current values.
t_Tavorin_Options MergedRecord(const t_Tavorin_Options& current, const void* hostRecord, std::uint32_t hostSize);

} // namespace ondavix
