#pragma once
// The line's vertices from the values. The plain line is built straight into the buffer the GPU
// draws from, so that its bytes are written once. The logarithmic axis and the history read the
// line back after it is built, which mapped memory makes slow on a graphics card: they build it in
// the frame's block, and so does a frame without a buffer yet; so does a frame whose buffer was
// made for another number of vertices (LineUploadStage makes it anew). With bands the values are the
// bands': each is a bar from its lower to its upper edge on the frame's axis, cut to the stretch the
// line shows, built in the block. Bars take four vertices each, which at small FFT sizes is more
// than the line's block holds: they are then built in a block of this stage that holds them all,
// kept while the number of bands stays and let go when bands are turned off.
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "base/OndavixError.h"
#include "scene/BandBarMesh.h"
#include "scene/FrequencyLineMesh.h"
#include "view/frame/FrameStage.h"

namespace ondavix {

class LineVerticesStage final : public FrameStage {
public:
    StageResult Process(LineFrame& frame) override {
        if (!frame.bands.empty()) return BuildBars(frame);
        frame.drawing.bars.clear();
        if (barBlock_.capacity() > 0) barBlock_ = std::vector<TColorVertex>{};
        if (shownBars_.capacity() > 0) shownBars_ = std::vector<BarSpan>{};
        const std::span<const float> values = frame.line.values;
        const double amplitude = frame.line.amplitude;
        const std::uint8_t scheme = frame.settings.spectrumColor;
        const bool suppressErrors = frame.settings.suppressErrors;
        SpectrumLineBuild built;
        const auto build = [&](std::span<TColorVertex> out) { built = BuildSpectrumVertices(values, amplitude, scheme, out); };
        const bool readBack = frame.shape.mapping.Logarithmic() || frame.settings.options.historyLines > 0;
        VertexBufferRef& buffer = frame.buffers.line;
        frame.lineInBuffer = buffer && !readBack && frame.drawing.lineBufferVertices == frame.vertices.size();
        if (frame.lineInBuffer) {
            // A failed map keeps the previous line; the line is still built, so that a failing
            // vertex is reported as in any other frame.
            if (!frame.device.FillDynamicVertexBuffer(*buffer, frame.vertices.size(), build)) build(frame.vertices);
        } else {
            build(frame.vertices);
        }
        // A value that is no magnitude fails the frame; with errors suppressed its vertex is left out.
        if (built.firstFailing && !suppressErrors) throw OndavixError("Error: Exception: Create FFT vertexes");
        return StageResult::Continue;
    }

private:
    StageResult BuildBars(LineFrame& frame) {
        // The block first: a frame that cannot have it leaves the previous frame's bars in place.
        const std::size_t needed = frame.bands.size() * kBarVertices;
        if (needed > frame.vertices.size()) {
            if (barBlock_.size() != needed) {
                try {
                    barBlock_ = std::vector<TColorVertex>(needed);
                } catch (const std::bad_alloc&) {
                    barBlock_ = std::vector<TColorVertex>{};
                    if (frame.settings.suppressErrors) return StageResult::EndFrame;
                    throw OndavixError("Error: Exception: PFFTVertexes GetMem: " +
                                       std::to_string(needed * sizeof(TColorVertex)));
                }
            }
            frame.vertices = barBlock_;
        } else if (barBlock_.capacity() > 0) {
            barBlock_ = std::vector<TColorVertex>{}; // the line's block holds the bars again
        }
        std::vector<BarSpan>& bars = frame.drawing.bars;
        bars.clear();
        // Within the stretch the line spans (values 1 to fftSize - 2): a band reaching past half the
        // sample rate, or below the axis's low end, ends where the line does.
        const FrequencyMapping& mapping = frame.shape.mapping;
        const double first = mapping.LineFirstX();
        const double last = mapping.LineLastX();
        const auto x = [&](double hertz) { return static_cast<float>(std::clamp(mapping.ModelX(hertz), first, last)); };
        for (const OctaveBand& band : frame.bands) {
            bars.push_back(BarSpan{x(band.lowHz), x(band.highHz), band.highHz - band.lowHz < mapping.BinHz()});
        }
        shownBars_.resize(bars.size());
        ClipBarSpans(bars, frame.shown, shownBars_);
        frame.shownBars = shownBars_;

        BuildBarVertices(frame.line.values, shownBars_, frame.line.amplitude, frame.settings.spectrumColor, frame.vertices);
        frame.lineInBuffer = false;
        return StageResult::Continue;
    }

    std::vector<BarSpan> shownBars_;       // the bars cut to the shown stretch
    std::vector<TColorVertex> barBlock_;   // bars that the line's block cannot hold
};

} // namespace ondavix
