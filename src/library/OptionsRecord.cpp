#include "library/OptionsRecord.h"

#include "library/OndavixError.h"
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
    if (record.Reserved != 0) throw OndavixError("Error: options record: Reserved must be 0.");
    if (record.FrequencyScale != TAVORIN_SCALE_LINEAR && record.FrequencyScale != TAVORIN_SCALE_LOGARITHMIC) {
        throw OndavixError("Error: options record: unknown frequency scale.");
    }
    ViewOptions options;
    options.scale = record.FrequencyScale == TAVORIN_SCALE_LOGARITHMIC ? FrequencyScale::Logarithmic
                                                                         : FrequencyScale::Linear;
    options.lowFrequency = record.LowFrequency;
    options.highFrequency = record.HighFrequency;
    options.attackMs = record.AttackMs;
    options.releaseMs = record.ReleaseMs;
    options.peakHold = record.PeakHold != 0;
    options.peakColor = record.PeakColor;
    options.peakHoldMs = record.PeakHoldMs;
    options.peakFallDbPerSecond = record.PeakFallDbPerSecond;
    options.historyLines = record.HistoryLines;
    view.SetOptions(options);
}

} // namespace ondavix
