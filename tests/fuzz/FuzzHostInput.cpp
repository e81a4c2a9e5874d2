// libFuzzer target for the portable code that takes what a host passes: caption texts and
// positions, the panel layout, the visible range and transforms of the line, and the line's
// vertices from arbitrary floats and settings. Every input must end in a result or an OndavixError;
// anything else (a crash, undefined behaviour, a range outside the buffer) is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "captions/CaptionPositions.h"
#include "captions/CaptionTexts.h"
#include "library/OndavixError.h"
#include "scene/FrameTransforms.h"
#include "scene/FrequencyLineMesh.h"
#include "view/PanelLayout.h"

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
        const std::size_t written = ondavix::BuildSpectrumVertices(values, amplitude, scheme, suppress, out);
        Require(written <= out.size());
    } catch (const ondavix::OndavixError&) {
        Require(!suppress);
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
    Line(in, amplitude);
    return 0;
}
