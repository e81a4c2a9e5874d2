#include "library/OptionsRecord.h"

#include <cstring>

#include "library/OptionsFromRecord.h"
#include "view/Tavorin.h"

namespace ondavix {

bool KnownOptionsSize(const t_Tavorin_Options& options) {
    // Reads Size alone: a host built with an older layout passes a shorter record.
    std::uint32_t size = 0;
    std::memcpy(&size, &options, sizeof size);
    return size == TAVORIN_OPTIONS_SIZE_1_0 || size == TAVORIN_OPTIONS_SIZE_LEVELS ||
           size == TAVORIN_OPTIONS_SIZE_PACING;
}

void FillOptions(const TTavorin& view, t_Tavorin_Options& record) {
    const t_Tavorin_Options whole = RecordFromOptions(view.Options());
    const std::uint32_t size = record.Size;
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    const auto* from = reinterpret_cast<const unsigned char*>(&whole);
    std::memcpy(bytes + sizeof size, from + sizeof size, size - sizeof size);
}

void ApplyOptions(TTavorin& view, const t_Tavorin_Options& record) {
    const t_Tavorin_Options current = RecordFromOptions(view.Options());
    view.SetOptions(OptionsFromRecord(MergedRecord(current, &record, record.Size)));
}

} // namespace ondavix
