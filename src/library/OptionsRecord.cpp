#include "library/OptionsRecord.h"

#include "library/OptionsFromRecord.h"
#include "view/Tavorin.h"

namespace ondavix {

bool KnownOptionsSize(const t_Tavorin_Options& options) {
    return options.Size == sizeof(t_Tavorin_Options);
}

void FillOptions(const TTavorin& view, t_Tavorin_Options& record) {
    const ViewOptions options = view.Options();
    record.FrequencyScale =
        options.scale == FrequencyScale::Logarithmic ? TAVORIN_SCALE_LOGARITHMIC : TAVORIN_SCALE_LINEAR;
    record.LowFrequency = options.lowFrequency;
    record.HighFrequency = options.highFrequency;
    record.AttackMs = options.attackMs;
    record.ReleaseMs = options.releaseMs;
    record.PeakHold = options.peakHold ? -1 : 0;
    record.PeakColor = options.peakColor;
    record.PeakHoldMs = options.peakHoldMs;
    record.PeakFallDbPerSecond = options.peakFallDbPerSecond;
    record.HistoryLines = options.historyLines;
    record.Reserved = 0;
}

void ApplyOptions(TTavorin& view, const t_Tavorin_Options& record) {
    view.SetOptions(OptionsFromRecord(record));
}

} // namespace ondavix
