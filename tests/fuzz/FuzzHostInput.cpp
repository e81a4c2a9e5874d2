// libFuzzer target for the portable code that takes what a host passes: caption texts and
// positions, the panel layout, the visible range and transforms of the line, the line's vertices
// from arbitrary floats and settings, and the options record: smoothing and held peaks over two
// frames, the logarithmic axis with its placed line, drawn range and caption octaves. Every input must end in a result or an OndavixError;
// anything else (a crash, undefined behaviour, a range outside the buffer) is a finding.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "audio/MagnitudeSmoothing.h"
#include "audio/PeakHold.h"
#include "captions/CaptionPositions.h"
#include "captions/CaptionTexts.h"
#include "captions/OctaveCaptions.h"
#include "base/OndavixError.h"
#include "library/OptionsFromRecord.h"
#include "ondavix/OndavixDefs.h"
#include "scene/LogFrequencyAxis.h"
#include "scene/FrameTransforms.h"
#include "scene/FrequencyLineMesh.h"
#include "view/PanelLayout.h"
#include "view/ViewOptions.h"

namespace {

// Takes values off the front of the input; zeros once it is used up.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    template <typename T>
    T Take() {
        T value{};
        const std::size_t n = std::min(sizeof(T), size_);
        std::memcpy(&value, data_, n);
        data_ += n;
        size_ -= n;
        return value;
    }
    std::span<const float> RestAsFloats(std::vector<float>& storage) {
        storage.resize(size_ / sizeof(float));
        if (!storage.empty()) std::memcpy(storage.data(), data_, storage.size() * sizeof(float));
        return storage;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

void Require(bool condition) {
    if (!condition) std::abort();
}

bool EndsWith(const std::string& text, const char* tail) {
    const std::size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

void Captions(double zoom, double scroll, double amplitude, std::int32_t rate, char separator) {
    try {
        for (const std::string& text : ondavix::FrequencyCaptionTexts(ondavix::ResolveCaptionRate(rate), zoom, scroll,
                                                                      separator, ",")) {
            Require(EndsWith(text, "Hz"));
        }
    } catch (const ondavix::OndavixError&) {
    }
    try {
        for (const std::string& text : ondavix::LevelCaptionTexts(amplitude, separator)) Require(EndsWith(text, " dB"));
    } catch (const ondavix::OndavixError&) {
    }
}

void Positions(Input& in) {
    const int label = in.Take<std::int8_t>();
    const int a = in.Take<std::int32_t>(), b = in.Take<std::int32_t>(), c = in.Take<std::int32_t>();
    const int d = in.Take<std::int32_t>();
    try {
        ondavix::FrequencyCaptionLeft(label, a, b, c, d);
    } catch (const ondavix::OndavixError&) {
    }
    try {
        ondavix::LevelCaptionTop(label, a, b, (d & 1) != 0);
    } catch (const ondavix::OndavixError&) {
    }
    ondavix::ComputeCaptionLayout(a, b, c);
}

void Range(std::uint32_t fftSize, double zoom, double scroll) {
    const ondavix::VisibleRange range = ondavix::ComputeVisibleRange(fftSize, zoom, scroll);
    if (fftSize < 2) {
        Require(range.count == 0);
        return;
    }
    // Inside the buffer of fftSize - 1 vertices.
    Require(range.start <= fftSize - 2);
    Require(static_cast<std::uint64_t>(range.start) + range.count <= fftSize - 1);
    ondavix::SpectrumWorldMatrix(zoom);
    ondavix::SceneViewMatrix(ondavix::SpectrumCameraX(zoom, scroll));
}

void Line(Input& in, double amplitude) {
    const std::uint8_t scheme = in.Take<std::uint8_t>();
    const bool suppress = (in.Take<std::uint8_t>() & 1) != 0;
    const std::uint16_t outSlots = in.Take<std::uint16_t>();
    std::vector<float> storage;
    const std::span<const float> values = in.RestAsFloats(storage);
    // Usually one slot per vertex; sometimes fewer or more, as a caller with a stale buffer would.
    std::size_t slots = values.empty() ? 0 : values.size() - 1;
    if (outSlots % 4 == 0) slots = outSlots % 2048;
    std::vector<ondavix::TColorVertex> out(slots);
    try {
        const ondavix::SpectrumLineBuild built = ondavix::BuildSpectrumVertices(values, amplitude, scheme, out);
        Require(built.written <= out.size());
        Require(!built.firstFailing || *built.firstFailing < values.size());
        if (built.firstFailing && !suppress) throw ondavix::OndavixError("Error: Exception: Create FFT vertexes");
    } catch (const ondavix::OndavixError&) {
        Require(!suppress);
    }
}

// The options record as a host fills it: mostly each field drawn from around its usable range (so
// that most inputs get past the range check), sometimes the raw bytes.
t_Tavorin_Options OptionsRecord(Input& in) {
    t_Tavorin_Options record{};
    if ((in.Take<std::uint8_t>() & 7) == 0) {
        record = in.Take<t_Tavorin_Options>();
        record.Size = sizeof record;
        return record;
    }
    const auto near = [&](double top) { return in.Take<std::uint16_t>() / 65535.0 * top * 1.1 - top * 0.05; };
    record = ondavix::RecordFromOptions(ondavix::ViewOptions{});
    record.FrequencyScale = in.Take<std::uint8_t>() % 3; // 2: unknown
    record.LowFrequency = near(30000.0);
    record.HighFrequency = (in.Take<std::uint8_t>() & 1) ? 0.0 : near(60000.0);
    record.AttackMs = near(60000.0);
    record.ReleaseMs = near(60000.0);
    record.PeakHold = in.Take<std::int8_t>();
    record.PeakColor = in.Take<std::uint32_t>();
    record.PeakHoldMs = near(60000.0);
    record.PeakFallDbPerSecond = near(10000.0);
    record.HistoryLines = static_cast<std::int32_t>(in.Take<std::uint8_t>()) - 4;
    record.Reserved = (in.Take<std::uint8_t>() == 0xFF) ? 1 : 0;
    return record;
}

// What a frame does with usable options: smooth and hold two frames of values, and on a
// logarithmic axis place the line, pick its drawn range and the caption octaves.
void Options(Input& in, std::uint32_t fftSize, std::int32_t rate, double zoom, double scroll, double amplitude) {
    ondavix::ViewOptions options;
    try {
        options = ondavix::OptionsFromRecord(OptionsRecord(in));
    } catch (const ondavix::OndavixError&) {
        return;
    }
    if (!ondavix::OptionsUsable(options) || fftSize < 2 || fftSize > 16384) return;
    const double elapsedMs = in.Take<std::uint16_t>() / 64.0; // 0 .. 1024 ms, as the view clamps it
    std::vector<float> values(fftSize);
    for (float& value : values) value = in.Take<float>();
    ondavix::MagnitudeSmoothing smoothing;
    ondavix::PeakHold peaks;
    for (int frame = 0; frame < 2; ++frame) {
        smoothing.Apply(values, options.attackMs, options.releaseMs, frame == 0 ? 0.0 : elapsedMs);
        peaks.Update(values, options.peakHoldMs, options.peakFallDbPerSecond, frame == 0 ? 0.0 : elapsedMs);
        Require(peaks.Peaks().size() == values.size());
    }

    const auto axis = ondavix::MakeLogFrequencyAxis(options.lowFrequency, options.highFrequency,
                                                    ondavix::ResolveCaptionRate(rate), fftSize);
    if (!axis) return;
    std::vector<ondavix::TColorVertex> line(fftSize - 1);
    ondavix::BuildSpectrumVertices(values, amplitude, 0, line);
    ondavix::PlaceOnLogAxis(*axis, line);
    const ondavix::VisibleRange range =
        ondavix::LogVisibleRange(*axis, ondavix::ComputeVisibleRange(fftSize, zoom, scroll));
    Require(static_cast<std::uint64_t>(range.start) + range.count <= fftSize - 1);
    if (range.count > 0) Require(range.start <= fftSize - 2);

    const std::vector<double> octaves = ondavix::OctaveCaptionFrequencies(axis->lowHz, axis->highHz, 6);
    Require(octaves.size() <= 6);
    for (std::size_t i = 0; i < octaves.size(); ++i) {
        Require(octaves[i] >= axis->lowHz && octaves[i] <= axis->highHz);
        if (i > 0) Require(octaves[i] > octaves[i - 1]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    const double zoom = in.Take<double>();
    const double scroll = in.Take<double>();
    const double amplitude = in.Take<double>();
    const std::int32_t rate = in.Take<std::int32_t>();
    const char separator = (in.Take<std::uint8_t>() & 1) ? ',' : '.';
    const std::uint32_t sizeChoice = in.Take<std::uint32_t>();
    // Mostly the eight real sizes, sometimes anything up to 1 << 20.
    const std::uint32_t fftSize = (sizeChoice & 0x80000000u) ? (sizeChoice & 0xFFFFFu) : (128u << (sizeChoice % 8));

    Captions(zoom, scroll, amplitude, rate, separator);
    Range(fftSize, zoom, scroll);
    Positions(in);
    Options(in, fftSize, rate, zoom, scroll, amplitude);
    Line(in, amplitude);
    return 0;
}
