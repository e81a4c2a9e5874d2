#include "library/OptionsFromRecord.h"

#include "base/OndavixError.h"

#include <algorithm>
#include <cstring>

namespace ondavix {

ViewOptions OptionsFromRecord(const t_Tavorin_Options& record) {
    if (record.Reserved != 0 || record.Reserved2 != 0 || record.Reserved3 != 0) {
        throw OndavixError("Error: options record: the reserved fields must be 0.");
    }
    if (record.FrequencyScale != TAVORIN_SCALE_LINEAR && record.FrequencyScale != TAVORIN_SCALE_LOGARITHMIC) {
        throw OndavixError("Error: options record: unknown frequency scale.");
    }
    if (record.AmplitudeScale != TAVORIN_AMPLITUDE_LINEAR && record.AmplitudeScale != TAVORIN_AMPLITUDE_DB) {
        throw OndavixError("Error: options record: unknown amplitude scale.");
    }
    if (record.Weighting != TAVORIN_WEIGHTING_NONE && record.Weighting != TAVORIN_WEIGHTING_A &&
        record.Weighting != TAVORIN_WEIGHTING_C) {
        throw OndavixError("Error: options record: unknown weighting.");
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
    options.amplitudeScale =
        record.AmplitudeScale == TAVORIN_AMPLITUDE_DB ? AmplitudeScale::Decibels : AmplitudeScale::Linear;
    options.weighting = record.Weighting == TAVORIN_WEIGHTING_A   ? Weighting::A
                        : record.Weighting == TAVORIN_WEIGHTING_C ? Weighting::C
                                                                  : Weighting::None;
    options.minDb = record.MinDb;
    options.maxDb = record.MaxDb;
    options.levelOffsetDb = record.LevelOffsetDb;
    options.bandsPerOctave = record.BandsPerOctave;
    options.frameRateLimit = record.FrameRateLimit;
    options.vsync = record.VSync != 0;
    options.idleWhenSilent = record.IdleWhenSilent != 0;
    return options;
}

t_Tavorin_Options RecordFromOptions(const ViewOptions& options) {
    t_Tavorin_Options record{};
    record.Size = sizeof record;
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
    record.AmplitudeScale =
        options.amplitudeScale == AmplitudeScale::Decibels ? TAVORIN_AMPLITUDE_DB : TAVORIN_AMPLITUDE_LINEAR;
    record.Weighting = options.weighting == Weighting::A   ? TAVORIN_WEIGHTING_A
                       : options.weighting == Weighting::C ? TAVORIN_WEIGHTING_C
                                                           : TAVORIN_WEIGHTING_NONE;
    record.MinDb = options.minDb;
    record.MaxDb = options.maxDb;
    record.LevelOffsetDb = options.levelOffsetDb;
    record.BandsPerOctave = options.bandsPerOctave;
    record.FrameRateLimit = options.frameRateLimit;
    record.VSync = options.vsync ? -1 : 0;
    record.IdleWhenSilent = options.idleWhenSilent ? -1 : 0;
    return record;
}

t_Tavorin_Options MergedRecord(const t_Tavorin_Options& current, const void* hostRecord, std::uint32_t hostSize) {
    t_Tavorin_Options merged = current;
    std::memcpy(&merged, hostRecord, std::min<std::size_t>(hostSize, sizeof merged));
    merged.Size = sizeof merged;
    return merged;
}

} // namespace ondavix
