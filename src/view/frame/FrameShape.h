#pragma once
// What the stages' tables are made for: the frame's frequencies (its FFT size, the sample rate, the
// options' scale and range) and the options that shape a table (the weighting and level offset,
// the bands, the history's lines). The pipeline prepares its stages anew whenever any of it
// changes, and only then; a stage prepares what it keeps from it (gains, bands, a ring's shape).
#include <cstdint>

#include "scene/FrequencyMapping.h"
#include "view/ViewOptions.h"

namespace ondavix {

struct FrameShape {
    FrequencyMapping mapping;
    FrequencyWeighting weighting = FrequencyWeighting::None;
    double levelOffsetDb = 0.0;
    int bandsPerOctave = 0;
    int historyLines = 0;

    // Whether the values are changed before smoothing (ViewOptions::LevelGain).
    bool LevelGain() const { return weighting != FrequencyWeighting::None || levelOffsetDb != 0.0; }

    bool operator==(const FrameShape&) const = default;
};

inline FrameShape MakeFrameShape(std::uint32_t fftSize, int sampleRate, const ViewOptions& options) {
    return FrameShape{FrequencyMapping(sampleRate, fftSize, options.scale == FrequencyScale::Logarithmic,
                                       options.lowFrequency, options.highFrequency),
                      options.weighting, options.levelOffsetDb, options.bandsPerOctave, options.historyLines};
}

} // namespace ondavix
