#pragma once
// A frame for one stage at a time: the view's side as plain fields (FakeFrameInputs), a renderer
// that writes down its calls, the view's three buffers and what the frames built for drawing.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "../fakes/FakeRenderer.h"
#include "view/frame/FrameStage.h"

namespace ondavix::fakes {

class FakeFrameInputs final : public FrameInputs {
public:
    std::uint32_t fftSize = 8;
    std::vector<float> source;            // what a fetch writes (as much as fits)
    FetchResult result = FetchResult::GoOn;
    std::function<void()> duringFetch;    // a host's handler changing the view while it runs
    std::vector<float> valuesAtFetch;     // the values as the fetch found them
    ViewOptions options;
    int sampleRate = 44100;
    double amplitude = 1.0;
    std::uint8_t spectrumColor = 0;
    bool suppressErrors = false;
    double zoom = 1.0;
    double scroll = 0.0;

    std::uint32_t FftSize() const override { return fftSize; }
    FetchResult FetchValues(std::span<float> values) override {
        valuesAtFetch.assign(values.begin(), values.end());
        for (std::size_t i = 0; i < values.size() && i < source.size(); ++i) values[i] = source[i];
        if (duringFetch) duringFetch();
        return result;
    }
    FrameSettings Settings() const override {
        ++settingsTaken;
        return FrameSettings{options, amplitude, spectrumColor, suppressErrors, zoom, scroll};
    }
    int SampleRate() const override {
        ++sampleRateTaken;
        return sampleRate;
    }
    mutable int settingsTaken = 0;   // how often the frame asked for the settings
    mutable int sampleRateTaken = 0; // and for the sample rate
};

struct StageBench {
    FakeFrameInputs inputs;
    RenderLog log;
    FakeRenderer device{log};
    VertexBufferRef line, peak, history;
    FrameDrawing drawing;
    std::vector<float> values = std::vector<float>(8, 0.0f);
    std::vector<TColorVertex> vertices = std::vector<TColorVertex>(7);

    // A frame as the stages before the one under test leave it: the inputs' settings taken, the
    // values and their heights (as on the linear scale) in the bench's blocks.
    LineFrame Frame() {
        LineFrame frame{inputs, device, FrameBuffers{line, peak, history}, drawing};
        frame.fftSize = inputs.fftSize;
        frame.values = values;
        frame.vertices = vertices;
        frame.settings = FrameSettings{inputs.options, inputs.amplitude, inputs.spectrumColor, inputs.suppressErrors,
                                       inputs.zoom, inputs.scroll};
        frame.shape = MakeFrameShape(inputs.fftSize, inputs.sampleRate, inputs.options);
        frame.shown = ShownLineStretch(inputs.fftSize, inputs.zoom, inputs.scroll);
        frame.line = LineHeights{values, {}, inputs.amplitude};
        return frame;
    }
    // The logarithmic axis from 100 to 1600 Hz over 8 values of 100 Hz (a rate of 1600 Hz).
    void UseLogAxis() {
        inputs.options.scale = FrequencyScale::Logarithmic;
        inputs.options.lowFrequency = 100.0;
        inputs.options.highFrequency = 1600.0;
        inputs.sampleRate = 1600;
    }
    // Runs a stage on the frame as the pipeline does: prepared first for a shape of frame it was not
    // prepared for yet. A stage made for one call is prepared each time.
    StageResult Run(FrameStage& stage, LineFrame& frame) {
        const auto [at, fresh] = prepared_.try_emplace(&stage, frame.shape);
        if (fresh || !(at->second == frame.shape)) {
            stage.Prepare(frame.shape);
            at->second = frame.shape;
        }
        return stage.Process(frame);
    }
    StageResult Run(FrameStage&& stage, LineFrame& frame) {
        stage.Prepare(frame.shape);
        return stage.Process(frame);
    }
    std::vector<std::string> Ops() const { return log.Read().ops; }
    // The view's line or peak buffer made beforehand by an earlier frame, its making forgotten.
    void MakeLineBuffer(std::size_t vertexCount) {
        line = MadeBuffer(vertexCount);
        drawing.lineBufferVertices = vertexCount;
    }
    void MakePeakBuffer(std::size_t vertexCount) {
        peak = MadeBuffer(vertexCount);
        drawing.peakBufferVertices = vertexCount;
    }

private:
    std::map<const FrameStage*, FrameShape> prepared_;

    VertexBufferRef MadeBuffer(std::size_t vertexCount) {
        auto buffer = device.CreateDynamicVertexBuffer(std::vector<TColorVertex>(vertexCount));
        log.ForgetCalls();
        return buffer;
    }
};

// Distance of neighbouring values on the linear line at 8 values: 2048 / 8 * 0.9175.
constexpr float kXStep8 = 234.88f;

} // namespace ondavix::fakes
