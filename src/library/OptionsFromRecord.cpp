#include "library/OptionsFromRecord.h"

#include "base/OndavixError.h"

namespace ondavix {

ViewOptions OptionsFromRecord(const t_Tavorin_Options& record) {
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
    return options;
}

} // namespace ondavix
