#pragma once
// A frame for one stage at a time: the view's side as plain fields (FakeFrameInputs), a renderer
// that writes down its calls, the view's three buffers and what the frames built for drawing.
#include <cstdint>
#include <functional>
#include <vector>

#include "../fakes/FakeRenderer.h"
#include "view/frame/LineFrame.h"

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

    std::uint32_t FftSize() const override { return fftSize; }
    FetchResult FetchValues(std::span<float> values) override {
        valuesAtFetch.assign(values.begin(), values.end());
        for (std::size_t i = 0; i < values.size() && i < source.size(); ++i) values[i] = source[i];
        if (duringFetch) duringFetch();
        return result;
    }
    ViewOptions Options() const override { return options; }
    int SampleRate() const override { return sampleRate; }
    double Amplitude() const override { return amplitude; }
    std::uint8_t SpectrumColor() const override { return spectrumColor; }
    bool SuppressErrors() const override { return suppressErrors; }
};

struct StageBench {
    FakeFrameInputs inputs;
    RenderLog log;
    FakeRenderer device{log};
    VertexBufferRef line, peak, history;
    FrameDrawing drawing;
    std::vector<float> values = std::vector<float>(8, 0.0f);
    std::vector<TColorVertex> vertices = std::vector<TColorVertex>(7);

    // A frame as the stages before the one under test leave it: the inputs' settings taken.
    LineFrame Frame() {
        LineFrame frame{inputs, device, FrameBuffers{line, peak, history}, drawing};
        frame.fftSize = inputs.fftSize;
        frame.values = values;
        frame.vertices = vertices;
        frame.options = inputs.options;
        frame.amplitude = inputs.amplitude;
        frame.spectrumColor = inputs.spectrumColor;
        frame.suppressErrors = inputs.suppressErrors;
        return frame;
    }
    std::vector<std::string> Ops() const { return log.Read().ops; }
    // A buffer of the view made beforehand, its making forgotten.
    VertexBufferRef MadeBuffer(std::size_t vertexCount) {
        auto buffer = device.CreateDynamicVertexBuffer(std::vector<TColorVertex>(vertexCount));
        log.ForgetCalls();
        return buffer;
    }
};

// Distance of neighbouring values on the linear line at 8 values: 2048 / 8 * 0.9175.
constexpr float kXStep8 = 234.88f;

} // namespace ondavix::fakes
