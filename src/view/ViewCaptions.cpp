#include "view/ViewCaptions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "audio/OctaveBands.h"
#include "base/OndavixError.h"
#include "captions/CaptionPositions.h"
#include "captions/CaptionScale.h"
#include "captions/CaptionTexts.h"
#include "captions/OctaveCaptions.h"
#include "scene/FrequencyMapping.h"
#include "view/PanelLayout.h"

namespace ondavix {

ViewCaptions::ViewCaptions(IViewWindows& windows) : windows_(windows), dpi_(UsableDpi(windows.Dpi())) {}

void ViewCaptions::Place(const ViewSettings& settings) {
    // One DPI for the whole layout: the fonts, the margins and the places below all use it.
    dpi_ = UsableDpi(windows_.Dpi());
    if (settings.showText) {
        const Bounds view = windows_.ViewBounds();
        const PanelLayout layout =
            ComputeCaptionLayout(view.width, view.height, CaptionLayoutUnit(settings.font.size, dpi_));
        windows_.SetInnerBounds({layout.innerLeft, layout.innerTop, layout.innerWidth, layout.innerHeight});
        for (int k = 0; k < kLevelLabelCount; ++k) {
            windows_.AttachLabel(LevelLabel(k), layout.levelLabelLeft, layout.levelLabelTop, settings.font, dpi_);
        }
        for (int k = 0; k < kFreqLabelCount; ++k) {
            windows_.AttachLabel(FreqLabel(k), layout.freqLabelLeft, layout.freqLabelTop, settings.font, dpi_);
        }
        for (int label = 0; label < kLabelCount; ++label) windows_.SetLabelVisible(label, true);
    } else {
        for (int label = 0; label < kLabelCount; ++label) windows_.SetLabelVisible(label, false);
        windows_.SetInnerFill();
    }
    windows_.BringInnerToFront();
}

void ViewCaptions::Write(const ViewSettings& settings, const std::function<int()>& readRate, std::uint32_t fftSize) {
    if (!settings.showText) return;
    try {
        clientWidth_ = windows_.InnerClientWidth();
        panelLeft_ = windows_.InnerBounds().left;
        const int rate = ResolveCaptionRate(readRate());
        separator_ = windows_.DecimalSeparator();
        thousands_ = windows_.ThousandSeparator();
        WriteFrequencies(settings, rate, fftSize);
        WriteLevels(settings);
    } catch (...) {
        if (!settings.suppressErrors) throw OndavixError("Error: Exception: Rendering text.");
    }
}

void ViewCaptions::WriteLevels(const ViewSettings& settings) {
    const int clientBottom = windows_.InnerClientHeight();
    const ViewOptions& options = settings.options;
    const bool decibel = options.amplitudeScale == AmplitudeScale::Decibels;
    for (int k = 0; k < kLevelLabelCount; ++k) {
        const int label = LevelLabel(k);
        windows_.SetLabelText(label, decibel ? DecibelLevelCaptionText(k, options.minDb, options.maxDb, separator_)
                                             : LevelCaptionText(k, settings.amplitude, separator_));
        windows_.SetLabelTop(label, LevelCaptionTop(k, clientBottom, CaptionLayoutUnit(settings.font.size, dpi_),
                                                    !decibel && settings.amplitude == 1.0));
    }
}

// Label by label: a failure leaves the labels before it updated and the rest as they were.
void ViewCaptions::WriteFrequencies(const ViewSettings& settings, int rate, std::uint32_t fftSize) {
    const ViewOptions& options = settings.options;
    const FrequencyMapping mapping(rate, fftSize, options.scale == FrequencyScale::Logarithmic, options.lowFrequency,
                                   options.highFrequency);
    if (options.bandsPerOctave != 0) {
        WriteBands(settings, mapping);
        return;
    }
    if (mapping.Logarithmic()) {
        WriteOctaves(settings, mapping);
        return;
    }
    if (logCaptions_) {
        for (int k = 0; k < kFreqLabelCount; ++k) windows_.SetLabelVisible(FreqLabel(k), true);
        logCaptions_ = false;
    }
    for (int k = 0; k < kFreqLabelCount; ++k) {
        const int label = FreqLabel(k);
        windows_.SetLabelText(label,
                              FrequencyCaptionText(k, rate, settings.zoom, settings.scroll, separator_, thousands_));
        const int width = windows_.LabelWidth(label);
        windows_.SetLabelLeft(label, FrequencyCaptionLeft(k, panelLeft_, clientWidth_, clientWidth_, width));
    }
}

// With bands: the nominal centres of the bands the panel shows, centred under them; every k-th
// band (those whose index is a multiple of k, so that 1 kHz is among them) when more bands show than
// there are labels. The labels left over are hidden.
void ViewCaptions::WriteBands(const ViewSettings& settings, const FrequencyMapping& mapping) {
    logCaptions_ = true;
    const int bandsPerOctave = settings.options.bandsPerOctave;
    struct Shown {
        OctaveBand band;
        double pixel;
    };
    std::vector<Shown> shown;
    for (const OctaveBand& band : OctaveBandsBetween(bandsPerOctave, mapping.RangeLowHz(), mapping.RangeHighHz())) {
        const double pixel = mapping.PixelAtFrequency(band.centreHz, settings.zoom, settings.scroll, clientWidth_);
        if (pixel >= 0.0 && pixel <= clientWidth_) shown.push_back({band, pixel});
    }
    const int every = std::max(1, static_cast<int>((shown.size() + kFreqLabelCount - 1) / kFreqLabelCount));
    int k = 0;
    int freeFrom = std::numeric_limits<int>::min(); // where the last caption placed ends, and a gap
    for (const Shown& s : shown) {
        if (k >= kFreqLabelCount) break;
        if (((s.band.index % every) + every) % every != 0) continue;
        const int label = FreqLabel(k);
        windows_.SetLabelText(label, BandCentreText(NominalBandCentre(s.band, bandsPerOctave), separator_));
        const int width = windows_.LabelWidth(label);
        const int left = panelLeft_ + static_cast<int>(std::lround(s.pixel)) - width / 2;
        // Bands crowded together (the low octaves on the linear scale) name only the first of them.
        if (left < freeFrom) continue;
        windows_.SetLabelVisible(label, true);
        windows_.SetLabelLeft(label, left);
        freeFrom = left + width + 4;
        ++k;
    }
    for (; k < kFreqLabelCount; ++k) windows_.SetLabelVisible(FreqLabel(k), false);
}

// Octave captions centred under their frequencies; the labels left over are hidden.
void ViewCaptions::WriteOctaves(const ViewSettings& settings, const FrequencyMapping& mapping) {
    logCaptions_ = true;
    const FrequencySpan shown = mapping.PanelFrequencies(settings.zoom, settings.scroll, clientWidth_);
    const std::vector<double> frequencies = OctaveCaptionFrequencies(shown.lowHz, shown.highHz, kFreqLabelCount);
    for (int k = 0; k < kFreqLabelCount; ++k) {
        const int label = FreqLabel(k);
        const bool used = static_cast<std::size_t>(k) < frequencies.size();
        windows_.SetLabelVisible(label, used);
        if (!used) continue;
        const double hertz = frequencies[static_cast<std::size_t>(k)];
        windows_.SetLabelText(label, FrequencyText(hertz, separator_, thousands_));
        const double pixel = mapping.PixelAtFrequency(hertz, settings.zoom, settings.scroll, clientWidth_);
        windows_.SetLabelLeft(label, panelLeft_ + static_cast<int>(std::lround(pixel)) - windows_.LabelWidth(label) / 2);
    }
}

} // namespace ondavix
