#pragma once
// On the decibel scale, the values and peaks as the heights their levels have on the grid: minDb on
// the base line, maxDb at the top (y = 1). The line's vertices are built from magnitudes
// (y = 0.75 * (amplitude * value)^(1/4)), so each height h is handed on as the magnitude that
// builds it at amplitude 1, (h / 0.75)^4; the line keeps its colours by height as on the linear
// scale. The values stay as they are for the value under the mouse and the host's spectrum, which
// were published before: the heights are handed on beside them, as what the line and the peak
// line are built from (frame.line). A value that is no magnitude (negative or NaN) is handed on as
// it is, so that the line fails on it as on the linear scale: a negative value fails the frame (or
// is left out when errors are suppressed), a NaN one draws as NaN. On the linear scale the line is
// built from the values and peaks themselves at the stored amplitude.
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "audio/LevelScale.h"
#include "view/frame/FrameStage.h"

namespace ondavix {

class LevelHeightStage final : public FrameStage {
public:
    StageResult Process(LineFrame& frame) override {
        frame.line = LineHeights{frame.values, frame.peaks, frame.settings.amplitude};
        const ViewOptions& options = frame.settings.options;
        if (options.amplitudeScale != AmplitudeScale::Decibels) return StageResult::Continue;
        frame.line.values = Heights(frame.values, options, values_);
        if (!frame.peaks.empty()) frame.line.peaks = Heights(frame.peaks, options, peaks_);
        frame.line.amplitude = 1.0;
        return StageResult::Continue;
    }

private:
    static std::span<float> Heights(std::span<const float> magnitudes, const ViewOptions& options,
                                     std::vector<float>& out) {
        // Far above the picture, yet its fourth power stays a finite float.
        constexpr double kHighest = 1000.0;
        out.resize(magnitudes.size());
        for (std::size_t i = 0; i < magnitudes.size(); ++i) {
            if (!(magnitudes[i] >= 0.0f)) {
                out[i] = magnitudes[i];
                continue;
            }
            const double level = MagnitudeLevelDb(magnitudes[i]);
            const double height = std::min(LevelHeight(level, options.minDb, options.maxDb), kHighest) / 0.75;
            out[i] = static_cast<float>(height * height * height * height);
        }
        return out;
    }

    std::vector<float> values_;
    std::vector<float> peaks_;
};

} // namespace ondavix
