// The line builder against its original one-vertex-at-a-time formulation, kept here as the
// reference: for every frame, amplitude, scheme and error mode the two must agree to the bit,
// in the vertices, the count written, the slots filled after it and the error raised. Every kind
// of wide block this processor runs is compared (each a case of its own); a kind it cannot run is
// reported as skipped.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "FloatBits.h"
#include "base/OndavixError.h"
#include "scene/FrequencyLineMesh.h"
#include "scene/WideLineBlock.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace ondavix {

// Names the kind in GoogleTest's messages instead of its byte.
void PrintTo(WideBlockKind kind, std::ostream* os) {
    *os << WideBlockName(kind);
}

namespace {

using testing::FromBits;

// ---- The reference: the builder as first written, self-contained. ------------------------------
namespace reference {

constexpr double kOverflowThreshold = static_cast<double>(FLT_MAX) + 0x1p103;

bool OverflowsFloat(double v) {
    return std::isfinite(v) && std::fabs(v) >= kOverflowThreshold;
}

float NarrowToFloat(double v) {
    if (std::isnan(v)) return std::numeric_limits<float>::quiet_NaN();
    const double magnitude = std::fabs(v);
    if (magnitude >= kOverflowThreshold) {
        return std::signbit(v) ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    if (magnitude > static_cast<double>(FLT_MAX)) return std::signbit(v) ? -FLT_MAX : FLT_MAX;
    return static_cast<float>(v);
}

double FourthRoot(double v) {
    return std::sqrt(std::sqrt(v));
}

TFourSingleArray LineColor(std::uint8_t scheme, float y) {
    if (scheme == kSpectrumYellowRed) {
        const float c = y < 1.0f ? y : 1.0f;
        return TFourSingleArray{1.0f, 1.0f - c, 0.0f, 1.0f};
    }
    return TFourSingleArray{y, 0.0f, 1.0f, 1.0f};
}

std::optional<TColorVertex> LineVertex(std::size_t i, float value, double amplitudeFactor, bool amplitudeNegative,
                                       float xStep, std::uint8_t scheme) {
    if (amplitudeNegative || value < 0.0f) return std::nullopt;
    const double y = amplitudeFactor * FourthRoot(static_cast<double>(value));
    if (OverflowsFloat(y)) return std::nullopt;
    const float yFloat = NarrowToFloat(y);
    const float x = NarrowToFloat(static_cast<double>(i) * static_cast<double>(xStep));
    const TFourSingleArray c = LineColor(scheme, yFloat);
    return TColorVertex{x, yFloat, -0.01f, c.r, c.g, c.b, c.a};
}

float XStep(std::uint32_t fftSize) {
    return fftSize == 0 ? 0.0f : NarrowToFloat(2048.0 / static_cast<double>(fftSize) * 0.9175);
}

SpectrumLineBuild BuildSpectrumVertices(std::span<const float> values, double storedAmplitude,
                                        std::uint8_t spectrumColor, std::span<TColorVertex> out) {
    std::size_t written = 0;
    std::optional<std::size_t> firstFailing;
    const bool knownScheme = spectrumColor == kSpectrumYellowRed || spectrumColor == kSpectrumBlueRed;
    if (knownScheme && !values.empty()) {
        const float xStep = XStep(static_cast<std::uint32_t>(values.size()));
        const bool amplitudeNegative = storedAmplitude < 0.0;
        const double amplitudeFactor = amplitudeNegative ? 0.0 : FourthRoot(storedAmplitude) * 0.75;
        for (std::size_t i = 1; i < values.size() && written < out.size(); ++i) {
            const std::optional<TColorVertex> vertex =
                LineVertex(i, values[i], amplitudeFactor, amplitudeNegative, xStep, spectrumColor);
            if (vertex) {
                out[written++] = *vertex;
            } else if (!firstFailing) {
                firstFailing = i;
            }
        }
    }
    const TColorVertex filler = written > 0 ? out[written - 1] : TColorVertex{};
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(written), out.end(), filler);
    return SpectrumLineBuild{written, firstFailing};
}

} // namespace reference

// The view's policy for a failing vertex, as LineVerticesStage applies it: the frame fails unless
// errors are suppressed.
template <typename Builder>
auto WithErrorPolicy(Builder build) {
    return [build](std::span<const float> values, double amplitude, std::uint8_t scheme, bool suppress,
                   std::span<TColorVertex> out) {
        const SpectrumLineBuild built = build(values, amplitude, scheme, out);
        if (built.firstFailing && !suppress) throw OndavixError("Error: Exception: Create FFT vertexes");
        return built.written;
    };
}

// ---- Running both. ---------------------------------------------------------------------------

// What a build leaves behind: the whole output buffer as bytes, the count, the error if any.
struct Outcome {
    std::vector<unsigned char> bytes;
    std::size_t written = 0;
    std::string error;
};

template <typename Builder>
Outcome Run(Builder build, const std::vector<float>& values, double amplitude, std::uint8_t scheme, bool suppress,
            std::size_t slots) {
    // A pattern no build writes, so that slots left alone show up too.
    std::vector<TColorVertex> out(slots, TColorVertex{-7, -7, -7, -7, -7, -7, -7});
    Outcome o;
    try {
        o.written = build(values, amplitude, scheme, suppress, out);
    } catch (const OndavixError& e) {
        o.error = e.what();
    }
    o.bytes.resize(slots * sizeof(TColorVertex));
    if (slots > 0) std::memcpy(o.bytes.data(), out.data(), o.bytes.size());
    return o;
}

// The first vertex whose bytes differ, for the message.
std::string FirstDifference(const Outcome& want, const Outcome& got) {
    for (std::size_t at = 0; at < want.bytes.size(); ++at) {
        if (want.bytes[at] != got.bytes[at]) {
            const std::size_t vertex = at / sizeof(TColorVertex);
            const std::size_t field = (at % sizeof(TColorVertex)) / sizeof(float);
            std::uint32_t a = 0;
            std::uint32_t b = 0;
            std::memcpy(&a, want.bytes.data() + vertex * sizeof(TColorVertex) + field * 4, 4);
            std::memcpy(&b, got.bytes.data() + vertex * sizeof(TColorVertex) + field * 4, 4);
            return "vertex " + std::to_string(vertex) + " field " + std::to_string(field) + ": want 0x" +
                   ::testing::internal::String::FormatHexUInt32(a) + " got 0x" +
                   ::testing::internal::String::FormatHexUInt32(b);
        }
    }
    return "none";
}

struct Frame {
    std::string name;
    std::vector<float> values;
};

// Every combination of amplitude, scheme, error mode and output size, for one frame, the builder
// taking blocks of the given kind; returns how many mismatched, each reported.
int CompareAllWays(WideBlockKind kind, const Frame& frame, const std::vector<double>& amplitudes) {
    const auto build = WithErrorPolicy([kind](std::span<const float> values, double amplitude, std::uint8_t scheme,
                                              std::span<TColorVertex> out) {
        return BuildSpectrumVertices(kind, values, amplitude, scheme, out);
    });
    const auto referenceBuild = WithErrorPolicy([](std::span<const float> values, double amplitude, std::uint8_t scheme,
                                              std::span<TColorVertex> out) {
        return reference::BuildSpectrumVertices(values, amplitude, scheme, out);
    });
    int mismatches = 0;
    const std::size_t vertices = frame.values.empty() ? 0 : frame.values.size() - 1;
    // Exactly the line, a few slots short (the end dropped mid-block), a few over (filled).
    const std::size_t slotCounts[] = {vertices, vertices > 21 ? vertices - 21 : 0, vertices + 5};
    for (const double amplitude : amplitudes) {
        for (const std::uint8_t scheme : {kSpectrumYellowRed, kSpectrumBlueRed, std::uint8_t{2}}) {
            for (const bool suppress : {false, true}) {
                for (const std::size_t slots : slotCounts) {
                    const Outcome want =
                        Run(referenceBuild, frame.values, amplitude, scheme, suppress, slots);
                    const Outcome got = Run(build, frame.values, amplitude, scheme, suppress, slots);
                    if (want.bytes != got.bytes || want.written != got.written || want.error != got.error) {
                        ++mismatches;
                        ADD_FAILURE() << WideBlockName(kind) << " blocks, " << frame.name << ", amplitude "
                                      << amplitude << ", scheme " << int{scheme}
                                      << (suppress ? ", errors suppressed" : "") << ", " << slots
                                      << " slots: written " << got.written << " (want " << want.written
                                      << "), error '" << got.error << "' (want '" << want.error
                                      << "'), first difference " << FirstDifference(want, got);
                        if (mismatches > 20) return mismatches;
                    }
                }
            }
        }
    }
    return mismatches;
}

// Stored amplitudes: silence, the identity, squares and non-squares, tiny and huge (heights
// beyond float), the exact factor that puts a value of 1 at FLT_MAX, negative ones (every vertex
// fails), a negative zero, NaN and infinity.
std::vector<double> Amplitudes() {
    const double atFloatMax = std::pow(static_cast<double>(FLT_MAX) / 0.75, 4.0);
    return {0.0,     -0.0,   1.0,    16.0,       2.0,       3.0,  0.3,  7.77e-5,
            1e-300,  1e150,  1e300,  atFloatMax, -1.0,      -1e-300,
            std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
            std::numeric_limits<double>::denorm_min()};
}

// The values the line's arithmetic treats specially, each alone and among others.
std::vector<float> EdgeValues() {
    return {
        0.0f,
        -0.0f,
        std::numeric_limits<float>::denorm_min(),
        FromBits(0x00000003u),
        FromBits(0x007FFFFFu), // largest denormal
        FLT_MIN,
        1e-30f,
        0.5f,
        1.0f,
        2.0f,
        3.0f,
        16.0f,
        81.0f,
        1e10f,
        3e38f,
        FLT_MAX,
        std::nextafter(1.0f, 2.0f),
        std::nextafter(1.0f, 0.0f),
        std::numeric_limits<float>::quiet_NaN(),
        -std::numeric_limits<float>::quiet_NaN(),
        FromBits(0x7FC12345u), // NaN with a payload
        FromBits(0x7F800001u), // signalling NaN
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        -1.0f,
        -std::numeric_limits<float>::denorm_min(),
        -FLT_MAX,
    };
}

// A frame of size values, all filler except value at the given places.
Frame Sprinkled(std::string name, std::size_t size, float filler, float value, std::initializer_list<std::size_t> at) {
    Frame f{std::move(name), std::vector<float>(size, filler)};
    for (const std::size_t i : at) {
        if (i < size) f.values[i] = value;
    }
    return f;
}

// ---- What the processor itself reports, read with CPUID, not through the library's detection. --

struct CpuidReport {
    bool avx2 = false;
    bool avx512 = false;
};

// AVX2 and AVX-512F as the processor reports them and as the operating system enables their
// registers (OSXSAVE, then XCR0: SSE and AVX state; for AVX-512 also the opmask and upper registers).
CpuidReport ReadCpuid() {
    CpuidReport r;
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return r;
    const bool osxsave = (ecx & (1u << 27)) != 0;
    const bool avx = (ecx & (1u << 28)) != 0;
    if (!osxsave || !avx) return r;
    unsigned xcr0 = 0, xcr0High = 0;
    __asm__ volatile("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
    if (__get_cpuid_max(0, nullptr) < 7) return r;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    const bool avxState = (xcr0 & 0x6u) == 0x6u;
    const bool avx512State = (xcr0 & 0xE6u) == 0xE6u;
    r.avx2 = avxState && (ebx & (1u << 5)) != 0;
    r.avx512 = avx512State && (ebx & (1u << 16)) != 0;
#endif
    return r;
}

// ONDAVIX_EXPECT_WIDE_BLOCK names the kind a run is there to compare ("AVX2", "AVX-512"): the
// 32-bit run in the emulated machine with AVX2 switched on sets it, so that a guest started
// without AVX2 fails instead of skipping the very blocks it was started for.
bool RunIsForKind(WideBlockKind kind) {
    const char* wanted = std::getenv("ONDAVIX_EXPECT_WIDE_BLOCK");
    return wanted != nullptr && std::string(wanted) == WideBlockName(kind);
}

// Each case runs once per kind of wide block; a kind this processor cannot run is skipped by name,
// so that a run here is never taken for one that compared it.
class SpectrumVerticesBitIdentity : public ::testing::TestWithParam<WideBlockKind> {
protected:
    void SetUp() override {
        if (!WideBlockRuns(GetParam())) {
            if (RunIsForKind(GetParam())) {
                FAIL() << "this run is for " << WideBlockName(GetParam())
                       << " blocks (ONDAVIX_EXPECT_WIDE_BLOCK), but this processor cannot run them";
            }
            GTEST_SKIP() << WideBlockName(GetParam()) << " blocks: this processor cannot run them, not compared";
        }
    }
    WideBlockKind kind = GetParam();
};

std::string CaseName(const ::testing::TestParamInfo<WideBlockKind>& info) {
    switch (info.param) {
    case WideBlockKind::Avx2:
        return "Avx2";
    case WideBlockKind::Avx512:
        return "Avx512";
    case WideBlockKind::None:
        break;
    }
    return "OneAtATime";
}

INSTANTIATE_TEST_SUITE_P(EveryWideBlockKind, SpectrumVerticesBitIdentity, ::testing::ValuesIn(kEveryWideBlockKind),
                         CaseName);

// The comparisons below would pass unnoticed if a kind's blocks never ran (its builder leaving
// every value to the one-at-a-time path): a frame of ordinary values must go through them whole,
// except with kind None, which builds no block.
TEST_P(SpectrumVerticesBitIdentity, OrdinaryValuesGoThroughTheBlocks) {
    const std::size_t blocks = 4;
    std::vector<float> values(blocks * kWideSpectrumBlock);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = 0.5f / static_cast<float>(1 + i);
    std::vector<TColorVertex> out(values.size());
    const double factor = std::sqrt(std::sqrt(2.0)) * 0.75;
    const float xStep = 2048.0f / 64.0f;
    for (const std::uint8_t scheme : {kSpectrumYellowRed, kSpectrumBlueRed}) {
        const std::size_t built =
            BuildWideSpectrumBlocks(kind, values.data(), blocks, 1, factor, xStep, scheme, out.data());
        if (kind == WideBlockKind::None) {
            EXPECT_EQ(built, 0u);
            continue;
        }
        EXPECT_EQ(built, blocks) << WideBlockName(kind) << ", scheme " << int{scheme};
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::optional<TColorVertex> want =
                reference::LineVertex(1 + i, values[i], factor, false, xStep, scheme);
            ASSERT_TRUE(want);
            EXPECT_EQ(std::memcmp(&*want, &out[i], sizeof(TColorVertex)), 0)
                << WideBlockName(kind) << ", scheme " << int{scheme} << ", vertex " << i;
        }
    }
}

TEST(WideBlockChoice, TheBestKindRunsHereAndNoFasterOneDoes) {
    const WideBlockKind best = BestWideBlock();
    const WideBlockKind fastestRunning = WideBlockRuns(WideBlockKind::Avx512) ? WideBlockKind::Avx512
                                         : WideBlockRuns(WideBlockKind::Avx2) ? WideBlockKind::Avx2
                                                                              : WideBlockKind::None;
    EXPECT_EQ(best, fastestRunning);
    EXPECT_TRUE(WideBlockRuns(WideBlockKind::None));
    std::printf("[   NOTE   ] spectrum vertices here: %s blocks\n", WideBlockName(best));
}

// The kind the line builder takes is the fastest one CPUID reports, so that the blocks compared
// above are the ones a host on this processor runs. Skipped, with the reason, where there is no
// AVX2 to choose; a run for a named kind (ONDAVIX_EXPECT_WIDE_BLOCK) must find it reported.
TEST(WideBlockChoice, TheChosenKindIsTheFastestThatCpuidReports) {
    const CpuidReport cpu = ReadCpuid();
    const WideBlockKind reported = cpu.avx512 ? WideBlockKind::Avx512
                                   : cpu.avx2 ? WideBlockKind::Avx2
                                              : WideBlockKind::None;
    EXPECT_EQ(BestWideBlock(), reported);
    for (const WideBlockKind kind : {WideBlockKind::Avx2, WideBlockKind::Avx512}) {
        if (RunIsForKind(kind)) {
            EXPECT_EQ(reported, kind) << "this run is for " << WideBlockName(kind) << " blocks";
            EXPECT_EQ(BestWideBlock(), kind);
        }
    }
    std::printf("[   NOTE   ] CPUID: AVX2 %s, AVX-512F %s; chosen: %s blocks\n", cpu.avx2 ? "yes" : "no",
                cpu.avx512 ? "yes" : "no", WideBlockName(BestWideBlock()));
    if (!cpu.avx2) {
        GTEST_SKIP() << "this processor reports no AVX2 (CPUID): no wide block to choose here";
    }
}

TEST_P(SpectrumVerticesBitIdentity, EdgeValuesAloneAndAmongOthers) {
    const std::vector<double> amplitudes = Amplitudes();
    int mismatches = 0;
    for (const float edge : EdgeValues()) {
        const std::string bits = "0x" + ::testing::internal::String::FormatHexUInt32(testing::Bits(edge));
        // A whole frame of it (four wide blocks and a tail), then one among ordinary values at the
        // first and last place of a block, mid-block and in the tail.
        mismatches += CompareAllWays(kind, Sprinkled("all " + bits, 69, edge, edge, {}), amplitudes);
        mismatches += CompareAllWays(kind, Sprinkled("among ordinary " + bits, 69, 0.25f, edge, {1, 16, 17, 40, 66, 68}),
                                     amplitudes);
        mismatches += CompareAllWays(kind, Sprinkled("among silence " + bits, 128, 0.0f, edge, {33, 100}), amplitudes);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_P(SpectrumVerticesBitIdentity, EveryEdgeValueInOneFrame) {
    const std::vector<float> edges = EdgeValues();
    Frame frame{"edges in turn", {}};
    for (int round = 0; round < 7; ++round) {
        for (const float e : edges) frame.values.push_back(e);
        frame.values.push_back(static_cast<float>(round)); // shifts the edges against the blocks
    }
    EXPECT_EQ(CompareAllWays(kind, frame, Amplitudes()), 0);
}

// Runs of neighbouring floats where the height's rounding or its overflow changes: around 1 (at
// the FLT_MAX amplitude the heights straddle the overflow threshold), 16, 81 and a non-power.
TEST_P(SpectrumVerticesBitIdentity, NeighbouringFloatsAcrossRoundingAndOverflowBoundaries) {
    int mismatches = 0;
    for (const float centre : {1.0f, 16.0f, 81.0f, 0.7f, 1234.5f, FLT_MIN}) {
        Frame frame{"floats around " + std::to_string(centre), {0.0f}};
        float v = centre;
        for (int k = 0; k < 64; ++k) v = std::nextafter(v, 0.0f);
        for (int k = 0; k < 160; ++k, v = std::nextafter(v, FLT_MAX)) frame.values.push_back(v);
        mismatches += CompareAllWays(kind, frame, Amplitudes());
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_P(SpectrumVerticesBitIdentity, SeededRandomFrames) {
    std::mt19937 random(20261217);
    std::uniform_int_distribution<std::uint32_t> anyBits;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> exponent(-45.0f, 38.5f);
    const std::vector<double> amplitudes = {0.0, 1.0, 2.0, 3.0, 0.3, 1e150, -1.0,
                                            std::pow(static_cast<double>(FLT_MAX) / 0.75, 4.0)};
    int mismatches = 0;
    for (int n = 0; n < 24; ++n) {
        const std::size_t size = 64 + static_cast<std::size_t>(anyBits(random) % 700);
        Frame magnitudes{"magnitudes #" + std::to_string(n), {}};
        Frame bits{"any bits #" + std::to_string(n), {}};
        Frame spectrum{"spectrum-like #" + std::to_string(n), {}};
        for (std::size_t i = 0; i < size; ++i) {
            magnitudes.values.push_back(std::pow(10.0f, exponent(random))); // every decade, denormals to overflow
            bits.values.push_back(FromBits(anyBits(random)));               // NaNs, negatives, infinities
            spectrum.values.push_back(unit(random) * unit(random) / static_cast<float>(1 + i));
        }
        mismatches += CompareAllWays(kind, magnitudes, amplitudes);
        mismatches += CompareAllWays(kind, bits, amplitudes);
        mismatches += CompareAllWays(kind, spectrum, amplitudes);
    }
    EXPECT_EQ(mismatches, 0);
}

// The real sizes, whole: the fast path carries nearly all of such a line.
TEST_P(SpectrumVerticesBitIdentity, FullSizeFrames) {
    std::mt19937 random(16384);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int mismatches = 0;
    for (const std::size_t size : {128u, 2048u, 16384u}) {
        Frame frame{"size " + std::to_string(size), {}};
        for (std::size_t i = 0; i < size; ++i) frame.values.push_back(unit(random) * 4.0f / static_cast<float>(1 + i));
        mismatches += CompareAllWays(kind, frame, {1.0, 2.0, 1e-300});
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
} // namespace ondavix
