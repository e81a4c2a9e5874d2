#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "fakes/ViewHarness.h"
#include "view/ViewOptions.h"

namespace ondavix::fakes {
namespace {

// The view's fractional-octave bars as the renderer is asked to draw them.
class BandBarsTest : public ViewTest {
protected:
    // An initialised view at this BASS FFT flag and sample rate, fed by its event with `level`
    // everywhere (or nothing new once `paused`).
    TTavorin& MakeBandView(std::uint32_t fftFlag, std::int32_t sampleRate, ViewOptions options) {
        TTavorin& v = MakeView();
        v.SetAutomaticRendering(false);
        v.SetBASSFFTFlag(fftFlag);
        v.SetCustomSampleRate(sampleRate);
        v.SetOptions(options);
        v.SetOnNeedFFTData([this](TTavorin&, float* data, std::int32_t count) {
            std::fill(data, data + count, level.load());
            return paused.load() ? 0 : 1;
        });
        EXPECT_TRUE(v.D3DInit());
        return v;
    }

    // The last strip drawn from the line's buffer (drawn last of all) and what that buffer holds.
    struct LineDraw {
        DrawCall draw{};
        std::vector<TColorVertex> line;
    };
    LineDraw RenderOnce(TTavorin& v) {
        factory.log.ForgetCalls();
        v.Render();
        const RenderRecord record = Record();
        LineDraw out;
        if (!record.draws.empty()) out.draw = record.draws.back();
        out.line = record.lastLine;
        return out;
    }

    std::atomic<float> level{1.0f};
    std::atomic<bool> paused{false};
};

// The bands of N per octave the view computes: those whose exact mid-band frequency (IEC 61260-1,
// base ten, G = 10^(3/10)) lies between the low frequency and half the sample rate. Band x stands at
// 1000 * G^(x / N) for odd N and 1000 * G^((2x + 1) / (2N)) for even N, so they are the integers x
// between the exponents of the two ends; the highest band's upper edge is a factor G^(1/(2N)) above
// its centre.
struct PredictedBands {
    std::size_t count;
    double highestUpperEdgeHz;
};

PredictedBands PredictBands(int n, double lowHz, double highHz) {
    const double g = std::pow(10.0, 0.3);
    // Odd: x = N log_G(f / 1000); even: x = N log_G(f / 1000) - 1/2.
    const double shift = n % 2 != 0 ? 0.0 : 0.5;
    const double first = std::ceil(std::log(lowHz / 1000.0) / std::log(g) * n - shift - 1e-9);
    const double last = std::floor(std::log(highHz / 1000.0) / std::log(g) * n - shift + 1e-9);
    const double highestCentre = 1000.0 * std::pow(g, (last + shift) / n);
    return PredictedBands{static_cast<std::size_t>(last - first + 1), highestCentre * std::pow(g, 0.5 / n)};
}

struct BandCountCase {
    std::uint32_t fftFlag; // BASS_DATA_FFT256 (0x80000000) gives 128 values, each flag up doubles them
    std::uint32_t fftSize;
    int bandsPerOctave;
    std::int32_t sampleRate;
    double lowHz;
};

// Every band is drawn as its bar at every FFT size, also where the bars need more vertices than the
// line (the smallest sizes with fine bands): the line's buffer holds whichever needs more, and a
// frame back on the line makes it the line's size again.
TEST_F(BandBarsTest, EveryBandIsDrawnAtEveryFftSize) {
    const BandCountCase cases[] = {
        {0x80000000, 128, 24, 44100, 20.0},    // 243 bands, 972 vertices over a line of 127
        {0x80000000, 128, 1, 44100, 20.0},     // 10 bands fit the line's 127
        {0x80000000, 128, 24, 96000, 1.0},     // 24 bands an octave over 15.5 octaves
        {0x80000001, 256, 12, 48000, 20.0},
        {0x80000003, 1024, 24, 44100, 20.0},
        {0x80000004, 2048, 24, 192000, 0.001}, // the lowest end the view knows of
        {0x80000007, 16384, 24, 44100, 20.0},  // the line needs more than the bars
        {0x80000007, 16384, 3, 8000, 20.0},
    };
    for (const BandCountCase& c : cases) {
        SCOPED_TRACE("FFT size " + std::to_string(c.fftSize) + ", 1/" + std::to_string(c.bandsPerOctave) +
                     " octave, " + std::to_string(c.sampleRate) + " Hz from " + std::to_string(c.lowHz) + " Hz");
        const PredictedBands predicted = PredictBands(c.bandsPerOctave, c.lowHz, c.sampleRate / 2.0);
        const std::size_t bands = predicted.count;
        const std::size_t lineVertices = c.fftSize - 1;
        const std::size_t bufferVertices = std::max(lineVertices, 4 * bands);
        ViewOptions options;
        options.bandsPerOctave = c.bandsPerOctave;
        options.lowFrequency = c.lowHz;
        options.peakHold = true;
        TTavorin& v = MakeBandView(c.fftFlag, c.sampleRate, options);

        const LineDraw drawn = RenderOnce(v);
        EXPECT_EQ(drawn.draw.count, 4 * bands) << "four vertices a bar, every bar";
        EXPECT_EQ(drawn.draw.start, 0u);
        ASSERT_EQ(drawn.line.size(), bufferVertices);
        // The highest bar is in the buffer (the buffer written last holds the caps, which stand on the
        // bars' edges): its right edge at the highest band's upper edge, a
        // factor G^(1/(2N)) above its centre, or where the line ends (value fftSize - 2) when that
        // is lower. Value i stands at x = i * 2048 / fftSize * 0.9175.
        const double binHz = c.sampleRate / 2.0 / c.fftSize, xStep = 2048.0 / c.fftSize * 0.9175;
        const double highestRight = std::min(predicted.highestUpperEdgeHz / binHz, c.fftSize - 2.0) * xStep;
        EXPECT_NEAR(drawn.line[4 * bands - 1].x, highestRight, 1e-4 * highestRight) << "the highest bar's right edge";
        // The caps went to the peak buffer, drawn just before the line with the same vertices.
        const std::vector<DrawCall> draws = Record().draws;
        ASSERT_GE(draws.size(), 2u);
        EXPECT_EQ(draws[draws.size() - 2].count, 4 * bands);
        EXPECT_EQ(Record().foreignBufferUses, 0);
        // Made once, by the first frame (the view's initialisation): this frame wrote them again.
        for (const std::string& op : Record().ops) EXPECT_FALSE(op.starts_with("CreateDynamic")) << op;

        // Back on the line: a buffer of the line's size, as if bands had never been on.
        options.bandsPerOctave = 0;
        v.SetOptions(options);
        const LineDraw line = RenderOnce(v);
        EXPECT_EQ(line.line.size(), lineVertices);
        EXPECT_EQ(line.draw.count, lineVertices - 1);
        view.reset();
    }
}

// The stretch zoom and scroll show at 2048 values (x = value * 0.9175): zoom 4, scroll 0.5 shows
// values 769 to 1279 (511 values from (512 * 4 - 512) * 0.5 = 768 on), at 44100 Hz 10.77 Hz apart:
// 8280 to 13771 Hz. Third-octave bands there: 8 kHz (7079 .. 8913 Hz) reaches in from the left,
// 10 kHz (8913 .. 11220 Hz) lies inside and 12.5 kHz (11220 .. 14125 Hz) reaches out on the right.
// Zoom 1 shows values 1 to 2046: the lowest bar (25 Hz, from 1000 * 10^(-1.6 - 0.05) Hz) starts
// inside, the highest (20 kHz, up to 22387 Hz) ends at the line's end short of 22050 Hz.
struct StretchCase {
    const char* name;
    double zoom, scroll;
    double leftValue, rightValue; // the first and last value shown
    double lowestHz;              // where the leftmost bar drawn starts, when it starts inside
    std::size_t bars;             // those reaching into the stretch
};

// A bar partly inside the shown stretch is cut at its edge, as the line is, instead of reaching past
// the grid; bars and caps alike (the caps are written after the bars, so the buffer last written
// holds them with peak hold on), also when zoom or scroll change while the source has nothing new.
TEST_F(BandBarsTest, BarsAndCapsAreCutToTheStretchTheLineShows) {
    const StretchCase cases[] = {
        {"zoomed in", 4.0, 0.5, 769, 1279, 0.0, 3},
        {"whole band", 1.0, 0.0, 1, 2046, 1000.0 * std::pow(10.0, -1.65), 30},
    };
    constexpr double kXStep = 0.9175, kBinHz = 44100.0 / 2 / 2048;
    for (const bool caps : {false, true}) {
        for (const bool pausedBeforeZoom : {false, true}) {
            for (const StretchCase& c : cases) {
                SCOPED_TRACE(std::string(c.name) + (caps ? ", caps" : ", bars") +
                             (pausedBeforeZoom ? ", zoomed while paused" : ""));
                ViewOptions options;
                options.bandsPerOctave = 3;
                options.peakHold = caps;
                paused = false;
                TTavorin& v = MakeBandView(0x80000004, 44100, options); // 2048 values
                if (pausedBeforeZoom) {
                    RenderOnce(v);
                    paused = true;
                }
                v.SetGFXZoom(c.zoom);
                v.SetGFXScroll(c.scroll);
                const LineDraw drawn = RenderOnce(v);
                ASSERT_EQ(drawn.draw.count, 4 * c.bars);
                const double left = c.leftValue * kXStep, right = c.rightValue * kXStep;
                double lowest = std::numeric_limits<double>::infinity(), highest = -lowest;
                for (std::uint32_t i = drawn.draw.start; i < drawn.draw.start + drawn.draw.count; ++i) {
                    lowest = std::min<double>(lowest, drawn.line.at(i).x);
                    highest = std::max<double>(highest, drawn.line.at(i).x);
                }
                const double expectedLowest = c.lowestHz > 0 ? c.lowestHz / kBinHz * kXStep : left;
                EXPECT_NEAR(lowest, expectedLowest, 1e-3) << "the first bar ends at the line's left end";
                EXPECT_NEAR(highest, right, 1e-3) << "the last bar ends at the line's right end";
                view.reset();
            }
        }
    }
}

} // namespace
} // namespace ondavix::fakes
