#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "fakes/ViewHarness.h"
#include "base/OndavixError.h"

namespace ondavix::fakes {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A view fed by its event with a frame the test sets, rendered by the test.
class ViewOptionsTest : public ViewTest {
protected:
    TTavorin& MakeFedView() {
        TTavorin& v = MakeView();
        v.SetAutomaticRendering(false);
        v.SetCustomSampleRate(44100);
        v.SetOnNeedFFTData([this](TTavorin&, float* data, std::int32_t count) {
            std::lock_guard lock(frameMutex);
            for (std::int32_t i = 0; i < count && i < static_cast<std::int32_t>(frame.size()); ++i) data[i] = frame[i];
            return sourceSkips.load() ? 0 : 1;
        });
        EXPECT_TRUE(v.D3DInit());
        factory.log.ForgetCalls();
        return v;
    }
    void SetFrame(std::vector<float> values) {
        std::lock_guard lock(frameMutex);
        frame = std::move(values);
    }
    std::mutex frameMutex;
    std::vector<float> frame = std::vector<float>(2048, 0.0f);
    std::atomic<bool> sourceSkips{false}; // the callback returns 0: nothing new
};

TEST_F(ViewOptionsTest, DefaultsAreThePlainView) {
    TTavorin& v = MakeView();
    const ViewOptions o = v.Options();
    EXPECT_EQ(o.scale, FrequencyScale::Linear);
    EXPECT_EQ(o.lowFrequency, 20.0);
    EXPECT_EQ(o.highFrequency, 0.0);
    EXPECT_EQ(o.attackMs, 0.0);
    EXPECT_EQ(o.releaseMs, 0.0);
    EXPECT_FALSE(o.peakHold);
    EXPECT_EQ(o.peakColor, 0xFFFFFFFFu);
    EXPECT_EQ(o.peakHoldMs, 1000.0);
    EXPECT_EQ(o.peakFallDbPerSecond, 20.0);
    EXPECT_EQ(o.historyLines, 0);
    EXPECT_EQ(o.amplitudeScale, AmplitudeScale::Linear);
    EXPECT_EQ(o.weighting, Weighting::None);
    EXPECT_EQ(o.minDb, -90.0);
    EXPECT_EQ(o.maxDb, 0.0);
    EXPECT_EQ(o.levelOffsetDb, 0.0);
    EXPECT_EQ(o.bandsPerOctave, 0);
    EXPECT_EQ(o.frameRateLimit, 0);
    EXPECT_FALSE(o.vsync);
    EXPECT_FALSE(o.idleWhenSilent);
}

// Each case spoils one field of usable options: the view refuses them and keeps what it had.
struct UnusableCase {
    const char* name;
    void (*spoil)(ViewOptions&);
};

class UnusableOptionsTest : public ViewTest, public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(UnusableOptionsTest, AreRefusedAndChangeNothing) {
    TTavorin& v = MakeView();
    ViewOptions before;
    before.scale = FrequencyScale::Logarithmic;
    before.attackMs = 5;
    v.SetOptions(before);
    ViewOptions spoiled = before;
    GetParam().spoil(spoiled);
    EXPECT_THROW(v.SetOptions(spoiled), OndavixError);
    EXPECT_EQ(v.Options(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, UnusableOptionsTest,
    ::testing::Values(
        UnusableCase{"UnknownScale", [](ViewOptions& o) { o.scale = static_cast<FrequencyScale>(2); }},
        UnusableCase{"LowZero", [](ViewOptions& o) { o.lowFrequency = 0; }},
        UnusableCase{"LowNaN", [](ViewOptions& o) { o.lowFrequency = kNaN; }},
        UnusableCase{"HighBelowLow", [](ViewOptions& o) { o.highFrequency = 10; }},
        UnusableCase{"HighInfinite", [](ViewOptions& o) { o.highFrequency = INFINITY; }},
        UnusableCase{"AttackNegative", [](ViewOptions& o) { o.attackMs = -1; }},
        UnusableCase{"ReleaseOverAMinute", [](ViewOptions& o) { o.releaseMs = 60001; }},
        UnusableCase{"HoldNaN", [](ViewOptions& o) { o.peakHoldMs = kNaN; }},
        UnusableCase{"FallNegative", [](ViewOptions& o) { o.peakFallDbPerSecond = -1; }},
        UnusableCase{"HistoryNegative", [](ViewOptions& o) { o.historyLines = -1; }},
        UnusableCase{"HistoryTooLong", [](ViewOptions& o) { o.historyLines = kMaxHistoryLines + 1; }},
        UnusableCase{"UnknownAmplitudeScale", [](ViewOptions& o) { o.amplitudeScale = static_cast<AmplitudeScale>(2); }},
        UnusableCase{"UnknownWeighting", [](ViewOptions& o) { o.weighting = static_cast<Weighting>(3); }},
        UnusableCase{"MinDbNotBelowMaxDb", [](ViewOptions& o) { o.minDb = o.maxDb; }},
        UnusableCase{"MaxDbNaN", [](ViewOptions& o) { o.maxDb = kNaN; }},
        UnusableCase{"OffsetInfinite", [](ViewOptions& o) { o.levelOffsetDb = -INFINITY; }},
        UnusableCase{"TwoBandsPerOctave", [](ViewOptions& o) { o.bandsPerOctave = 2; }},
        UnusableCase{"FrameRateNegative", [](ViewOptions& o) { o.frameRateLimit = -1; }},
        UnusableCase{"FrameRateOverTheLimit", [](ViewOptions& o) { o.frameRateLimit = kMaxFrameRateLimit + 1; }}),
    [](const auto& info) { return std::string(info.param.name); });

// The pacing fields are drawn: any rate from 0 to the limit, vsync and resting on a still line.
TEST_F(ViewOptionsTest, PacingOptionsAreTaken) {
    TTavorin& v = MakeView();
    for (const int rate : {0, 1, 60, kMaxFrameRateLimit}) {
        ViewOptions pacing;
        pacing.frameRateLimit = rate;
        pacing.vsync = rate % 2 == 0;
        pacing.idleWhenSilent = rate > 0;
        v.SetOptions(pacing);
        EXPECT_EQ(v.Options(), pacing);
        EXPECT_EQ(v.Pacing().frameRateLimit, rate);
        EXPECT_EQ(v.Pacing().vsync, pacing.vsync);
    }
}

// Usable options whose caption refresh fails (on a zoom the host stored before, which leaves no
// caption computable) are refused as a whole: nothing of them is kept.
TEST_F(ViewOptionsTest, OptionsWhoseCaptionsFailChangeNothing) {
    TTavorin& v = MakeView();
    const ViewOptions before = v.Options();
    for (const double zoom : {0.0, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        EXPECT_THROW(v.SetGFXZoom(zoom), OndavixError);
        ViewOptions changed = before;
        changed.attackMs = 50;
        changed.historyLines = 4;
        EXPECT_THROW(v.SetOptions(changed), OndavixError);
        EXPECT_EQ(v.Options(), before);
    }
}

// With default options set explicitly, a frame makes exactly the calls of a plain frame.
TEST_F(ViewOptionsTest, DefaultOptionsSetExplicitlyDrawThePlainFrame) {
    TTavorin& v = MakeFedView();
    v.Render();
    const RenderRecord plain = Record();
    factory.log.ForgetCalls();
    v.SetOptions(ViewOptions{});
    v.Render();
    EXPECT_EQ(Record().ops, plain.ops);
}

// 2048 values at 44100 Hz on a logarithmic axis from 20 Hz: value 2 (21.5 Hz) is the first drawn,
// the whole band draws 2046 vertices from vertex 1, and value 93 (1001.3 Hz) stands at
// 0.9175 * (1 + 2045 * ln(1001.29 / 20) / ln(1102.5)).
TEST_F(ViewOptionsTest, ALogarithmicScaleMovesTheLineAndItsDrawnRange) {
    TTavorin& v = MakeFedView();
    ViewOptions o;
    o.scale = FrequencyScale::Logarithmic;
    v.SetOptions(o);
    v.Render();
    const RenderRecord record = Record();
    ASSERT_EQ(record.lastLine.size(), 2047u);
    const double hertz = 93 * 22050.0 / 2048.0;
    EXPECT_NEAR(record.lastLine[92].x, 0.9175 * (1 + 2045 * std::log(hertz / 20.0) / std::log(1102.5)), 1e-3);
    ASSERT_FALSE(record.draws.empty());
    EXPECT_EQ(record.draws.back().start, 1u);
    EXPECT_EQ(record.draws.back().count, 2046u);
}

TEST_F(ViewOptionsTest, ThePeakLineHoldsAMaximumAboveAFallingSignal) {
    TTavorin& v = MakeFedView();
    ViewOptions o;
    o.peakHold = true;
    o.peakColor = 0xFF00FF00u; // opaque green
    v.SetOptions(o);
    std::vector<float> loud(2048, 0.0f);
    loud[100] = 1.0f;
    SetFrame(loud);
    v.Render();
    SetFrame(std::vector<float>(2048, 0.0f));
    factory.log.ForgetCalls();
    v.Render();
    const RenderRecord record = Record();
    // Two line strips over the same range: the peaks first (#3), then the line (#2).
    ASSERT_EQ(record.draws.size(), 3u);
    EXPECT_EQ(record.draws[1].buffer, 3);
    EXPECT_EQ(record.draws[2].buffer, 2);
    EXPECT_EQ(record.draws[1].start, record.draws[2].start);
    EXPECT_EQ(record.draws[1].count, record.draws[2].count);
    // The last line written is the peaks': value 100 is vertex 99 at 0.75 * 1^(1/4).
    ASSERT_EQ(record.lastLine.size(), 2047u);
    EXPECT_FLOAT_EQ(record.lastLine[99].y, 0.75f);
    EXPECT_FLOAT_EQ(record.lastLine[98].y, 0.0f);
    EXPECT_EQ(record.lastLine[99].g, 1.0f);
    EXPECT_EQ(record.lastLine[99].r, 0.0f);
}

// A host's callback pauses (returns 0) and the host changes the options meanwhile: the picture
// follows the options at once, from the line last drawn, instead of waiting for new frames.
TEST_F(ViewOptionsTest, OptionsChangedWhileTheSourcePausesAreDrawnAtOnce) {
    TTavorin& v = MakeFedView();
    ViewOptions o;
    o.peakHold = true;
    v.SetOptions(o);
    std::vector<float> loud(2048, 0.0f);
    loud[100] = 1.0f;
    SetFrame(loud);
    v.Render();
    ASSERT_EQ(Record().draws.size(), 3u) << "grid, peak line, line";

    sourceSkips = true;
    o.peakHold = false;
    v.SetOptions(o);
    factory.log.ForgetCalls();
    v.Render();
    EXPECT_EQ(Record().draws.size(), 2u) << "peak hold off: grid and line only";

    // On the logarithmic axis from 20 Hz (44100 Hz, 2048 values) value 100, at 1076.66 Hz, stands
    // at 0.9175 x (1 + 2045 x ln(1076.66 / 20) / ln(1102.5)).
    o.scale = FrequencyScale::Logarithmic;
    v.SetOptions(o);
    factory.log.ForgetCalls();
    v.Render();
    const RenderRecord record = Record();
    ASSERT_EQ(record.lastLine.size(), 2047u);
    const double expectedX = 0.9175 * (1.0 + 2045.0 * std::log(100 * 22050.0 / 2048.0 / 20.0) / std::log(22050.0 / 20.0));
    EXPECT_NEAR(record.lastLine[99].x, expectedX, expectedX * 1e-5) << "vertex 99 holds value 100";
    EXPECT_FLOAT_EQ(record.lastLine[99].y, 0.75f) << "the last line drawn, placed on the new axis";
    sourceSkips = false;
}

// A smoothed view draws its line part of the way from the previous value to the new one: after t
// ms, 1 - e^(-t / attack) of the way up, or e^(-t / release) of the way left when falling. The
// view takes t from its own clock, so the expectation is bounded by the time the test saw pass
// between the two frames; a value v is drawn at 0.75 * v^(1/4).
struct SmoothedFrameCase {
    const char* name;
    double attackMs, releaseMs;
    float before, after; // value 100 in the first frame and in the second
};

class SmoothedViewTest : public ViewOptionsTest, public ::testing::WithParamInterface<SmoothedFrameCase> {};

TEST_P(SmoothedViewTest, DrawsTheLinePartOfTheWayAsTheTimeConstantPredicts) {
    using Clock = std::chrono::steady_clock;
    const SmoothedFrameCase& c = GetParam();
    TTavorin& v = MakeFedView();
    ViewOptions o;
    o.attackMs = c.attackMs;
    o.releaseMs = c.releaseMs;
    v.SetOptions(o);
    std::vector<float> values(2048, 0.0f);
    values[100] = c.before;
    SetFrame(values);
    const Clock::time_point firstStarted = Clock::now();
    v.Render(); // starts the smoothing from this frame's values
    const Clock::time_point firstEnded = Clock::now();
    values[100] = c.after;
    SetFrame(values);
    const Clock::time_point secondStarted = Clock::now();
    v.Render();
    const Clock::time_point secondEnded = Clock::now();

    const auto ms = [](Clock::duration d) { return std::min(std::chrono::duration<double, std::milli>(d).count(), 1000.0); };
    const double shortest = ms(secondStarted - firstEnded);
    const double longest = ms(secondEnded - firstStarted);
    const auto drawnAfter = [&](double t) {
        const double tau = c.after > c.before ? c.attackMs : c.releaseMs;
        const double value = c.after + (c.before - c.after) * std::exp(-t / tau);
        return 0.75 * std::pow(value, 0.25);
    };
    const double low = std::min(drawnAfter(shortest), drawnAfter(longest));
    const double high = std::max(drawnAfter(shortest), drawnAfter(longest));
    ASSERT_EQ(Record().lastLine.size(), 2047u);
    const float drawn = Record().lastLine[99].y; // value 100 is vertex 99
    EXPECT_GE(drawn, low - 1e-5) << "between " << shortest << " and " << longest << " ms";
    EXPECT_LE(drawn, high + 1e-5) << "between " << shortest << " and " << longest << " ms";
    EXPECT_GT(std::abs(drawn - 0.75f * std::pow(c.after, 0.25f)), 0.05f) << "the unsmoothed line";
}

INSTANTIATE_TEST_SUITE_P(Directions, SmoothedViewTest,
                         ::testing::Values(SmoothedFrameCase{"Rising", 1000, 10, 0.0f, 1.0f},
                                           SmoothedFrameCase{"Falling", 10, 1000, 1.0f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The panel's middle pixel at zoom 1 shows model x 937.93 (LinePixels), value round(937.93 /
// 0.9175) = 1022 at 1022 * 22050 / 2048 Hz; a value of 0.1 there is -20 dB.
TEST_F(ViewOptionsTest, ValueAtReadsTheLineUnderAPoint) {
    TTavorin& v = MakeFedView();
    const Bounds inner = windows->InnerBounds();
    const int middleX = inner.left + windows->InnerClientWidth() / 2 - 1; // pixel centre at width / 2 - 0.5
    const int middleY = inner.top + windows->InnerClientHeight() / 2;
    std::vector<float> frame(2048, 1e-12f);
    frame[1022] = 0.1f;
    SetFrame(frame);
    v.Render();

    const auto value = v.ValueAt(middleX + 1, middleY);
    ASSERT_TRUE(value.has_value());
    EXPECT_NEAR(value->hertz, 1022 * 22050.0 / 2048.0, 1e-6);
    EXPECT_NEAR(value->levelDb, -20.0, 1e-4);

    // The same point once the line there has fallen silent.
    SetFrame(std::vector<float>(2048, 0.0f));
    v.Render();
    const auto silent = v.ValueAt(middleX + 1, middleY);
    ASSERT_TRUE(silent.has_value());
    EXPECT_NEAR(silent->hertz, 1022 * 22050.0 / 2048.0, 1e-6);
    EXPECT_EQ(silent->levelDb, -200.0) << "silence reads as -200 dB";

    struct Outside {
        const char* name;
        int x, y;
    };
    const Outside outside[] = {{"left of the panel", inner.left - 1, middleY},
                               {"above the panel", middleX, inner.top - 1},
                               {"right of the panel", inner.left + windows->InnerClientWidth(), middleY},
                               {"below the panel", middleX, inner.top + windows->InnerClientHeight()}};
    for (const Outside& o : outside) EXPECT_FALSE(v.ValueAt(o.x, o.y).has_value()) << o.name;
}

TEST_F(ViewOptionsTest, ValueAtHasNothingBeforeTheFirstLine) {
    TTavorin& v = MakeView();
    const Bounds inner = windows->InnerBounds();
    EXPECT_FALSE(v.ValueAt(inner.left + 10, inner.top + 10).has_value());
}

// At zoom 1 the line spans x 0.9175 .. 1877.2 while the panel shows 937.93 -+ 971.08: the panel's
// outer pixels show no line.
TEST_F(ViewOptionsTest, ValueAtBesideTheLineHasNothing) {
    TTavorin& v = MakeFedView();
    v.Render();
    const Bounds inner = windows->InnerBounds();
    EXPECT_FALSE(v.ValueAt(inner.left, inner.top + 10).has_value());
    EXPECT_FALSE(v.ValueAt(inner.left + windows->InnerClientWidth() - 1, inner.top + 10).has_value());
}

TEST_F(ViewOptionsTest, LogarithmicCaptionsStandAtOctavesAndHideTheRest) {
    TTavorin& v = MakeFedView();
    ViewOptions o;
    o.scale = FrequencyScale::Logarithmic;
    v.SetOptions(o);
    // The panel shows 20 Hz .. 22050 Hz whole: every second octave of 1 kHz, five labels.
    std::vector<std::string> texts;
    int hidden = 0;
    for (int k = 0; k < kFreqLabelCount; ++k) {
        const int label = FreqLabel(k);
        if (windows->LabelVisible(label)) {
            texts.push_back(windows->labels.at(static_cast<std::size_t>(label)).text);
        } else {
            ++hidden;
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"63 Hz", "250 Hz", "1 KHz", "4 KHz", "16 KHz"}));
    EXPECT_EQ(hidden, 1);

    v.SetOptions(ViewOptions{});
    for (int k = 0; k < kFreqLabelCount; ++k) EXPECT_TRUE(windows->LabelVisible(FreqLabel(k))) << k;
    EXPECT_EQ(windows->labels.at(static_cast<std::size_t>(FreqLabel(0))).text, "22 KHz");
}

// Three lines of history on 2048 values: a ring of four slots of 2047 vertices. Each frame writes
// its line into the next slot and draws the lines behind it in one call before the newest line, 0.4
// world units apart and faded towards the background colour.
TEST_F(ViewOptionsTest, HistoryWritesOneLineAFrameAndDrawsTheRestInOneCall) {
    TTavorin& v = MakeFedView();
    v.SetSpectrumBackColor(0xFF0000FFu); // opaque blue
    ViewOptions o;
    o.historyLines = 3;
    v.SetOptions(o);
    for (int frame = 0; frame < 5; ++frame) v.Render();
    factory.log.ForgetCalls();
    v.Render();
    const RenderRecord record = Record();
    // Frames 1..4 filled slots 0..3, frame 5 slot 0 again: frame 6 writes slot 1.
    std::vector<std::string> history;
    for (const std::string& op : record.ops) {
        if (op.find("History") != std::string::npos) history.push_back(op);
    }
    EXPECT_EQ(history, (std::vector<std::string>{"WriteHistory(#3,1,2047)", "History(#3)"}));
    ASSERT_EQ(record.histories.size(), 1u);
    const LineHistoryDraw& draw = record.histories[0];
    EXPECT_EQ(draw.slots, 4u);
    EXPECT_EQ(draw.newest, 1u);
    EXPECT_EQ(draw.behind, 3u);
    EXPECT_EQ(draw.lineVertices, 2047u);
    EXPECT_EQ(draw.first, 0u) << "the whole band: the line's own range";
    EXPECT_EQ(draw.count, 2046u);
    EXPECT_FLOAT_EQ(draw.depthStep, 0.4f);
    EXPECT_EQ(draw.fadeColor.b, 1.0f);
    EXPECT_EQ(draw.fadeColor.r, 0.0f);
    // The newest line's own matrices, and the grid and line drawn as in a plain frame.
    ASSERT_EQ(record.matrices.size(), 2u);
    EXPECT_EQ(std::memcmp(&draw.model, &record.matrices[1].model, sizeof(Matrix4)), 0);
    ASSERT_EQ(record.draws.size(), 2u);
    EXPECT_EQ(record.draws[1].buffer, 2);
}

// What makes the ring start afresh: its lines no longer fit (another length) or no longer stand on
// the axis the newest line is drawn on (another scale). A fresh ring holds one line, the newest.
struct HistoryRestartCase {
    const char* name;
    void (*change)(ViewOptions&);
    const char* creation; // the ring made anew
};

class HistoryRestartTest : public ViewOptionsTest, public ::testing::WithParamInterface<HistoryRestartCase> {};

TEST_P(HistoryRestartTest, StartsAfreshAndGoesWhenOff) {
    TTavorin& v = MakeFedView();
    ViewOptions o;
    o.historyLines = 2;
    v.SetOptions(o);
    v.Render();
    v.Render();
    GetParam().change(o);
    v.SetOptions(o);
    factory.log.ForgetCalls();
    v.Render();
    RenderRecord record = Record();
    const auto creation = std::find_if(record.ops.begin(), record.ops.end(), [](const std::string& op) {
        return op.rfind("CreateHistory(", 0) == 0;
    });
    ASSERT_NE(creation, record.ops.end()) << "the ring is made anew";
    EXPECT_NE(creation->find(GetParam().creation), std::string::npos) << *creation;
    EXPECT_TRUE(record.histories.empty()) << "one line in a fresh ring: nothing behind it yet";

    v.SetOptions(ViewOptions{});
    factory.log.ForgetCalls();
    v.Render();
    record = Record();
    EXPECT_EQ(record.draws.size(), 2u);
    EXPECT_TRUE(record.histories.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Causes, HistoryRestartTest,
    ::testing::Values(HistoryRestartCase{"LengthChanges", [](ViewOptions& o) { o.historyLines = 4; }, ",5x2047)"},
                      HistoryRestartCase{"AxisChanges",
                                         [](ViewOptions& o) { o.scale = FrequencyScale::Logarithmic; }, ",3x2047)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A ring the device cannot make (too little memory for 128 lines of 16384 values, say) leaves the
// view drawing without history; it is asked for again only when something could change the answer:
// another length, another device, or history turned off and on again.
TEST_F(ViewOptionsTest, ARingTheDeviceRefusedIsAskedForOnlyWhenSomethingChanged) {
    TTavorin& v = MakeFedView();
    factory.log.failLineHistory = true;
    const auto attempts = [this] {
        const RenderRecord record = Record();
        return std::count_if(record.ops.begin(), record.ops.end(),
                             [](const std::string& op) { return op.rfind("CreateHistoryFailed(", 0) == 0; });
    };
    ViewOptions o;
    o.historyLines = 4;
    v.SetOptions(o);
    struct Step {
        const char* name;
        std::function<void()> change;
        long attemptsAfter;
    };
    const Step steps[] = {
        {"the first frames", [] {}, 1},
        {"another length", [&] { o.historyLines = 8; v.SetOptions(o); }, 2},
        {"another device", [&] { v.D3DReInitialize(); }, 3},
        {"off and on", [&] {
             v.SetOptions(ViewOptions{});
             v.Render();
             v.SetOptions(o);
         }, 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        for (int frame = 0; frame < 5; ++frame) v.Render();
        EXPECT_EQ(attempts(), step.attemptsAfter);
        EXPECT_TRUE(Record().histories.empty());
    }
    // The device makes rings again: the next change of length brings the history back.
    factory.log.failLineHistory = false;
    o.historyLines = 2;
    v.SetOptions(o);
    factory.log.ForgetCalls();
    v.Render();
    v.Render();
    EXPECT_EQ(Record().histories.size(), 1u);
}

} // namespace
} // namespace ondavix::fakes

namespace ondavix::fakes {
namespace {

// With octave bands on the logarithmic scale, the spectrum is one point per band (31.5 Hz to 16 kHz
// at 44100 Hz, centres 1000 * 10^(0.3 x)), the level of white bins summed over each band's width,
// and the value under any point of the 3D area names the band whose bar stands there: its exact
// centre and the same level the spectrum gives it.
TEST_F(ViewOptionsTest, BandsAreReadOnePerBandBothUnderThePointAndAsTheSpectrum) {
    TTavorin& v = MakeFedView();
    ViewOptions o;
    o.scale = FrequencyScale::Logarithmic;
    o.bandsPerOctave = 1;
    v.SetOptions(o);
    SetFrame(std::vector<float>(2048, 0.01f));
    v.Render();
    const std::vector<SpectrumPoint> points = v.Spectrum();
    ASSERT_EQ(points.size(), 10u);
    for (std::size_t b = 0; b < points.size(); ++b) {
        const double centre = 1000.0 * std::pow(10.0, 0.3 * (static_cast<int>(b) - 5));
        EXPECT_NEAR(points[b].frequencyHz / centre, 1.0, 1e-9) << b;
        EXPECT_NEAR(points[b].lowHz / (centre * std::pow(10.0, -0.15)), 1.0, 1e-9) << b;
        EXPECT_EQ(points[b].peakDb, points[b].levelDb) << "no peak hold";
    }
    // The 1 kHz band (708 .. 1413 Hz) holds 65.5 bins of 10.77 Hz at -40 dB each: -40 + 10 log10(65.5).
    EXPECT_NEAR(points[5].levelDb, -40.0 + 10.0 * std::log10((1000.0 * (std::pow(10.0, 0.15) - std::pow(10.0, -0.15))) / (22050.0 / 2048.0)), 0.01);

    const Bounds inner = windows->InnerBounds();
    const int y = inner.top + windows->InnerClientHeight() / 2;
    int read = 0;
    for (int x = inner.left; x < inner.left + windows->InnerClientWidth(); x += 3) {
        const auto value = v.ValueAt(x, y);
        if (!value) continue;
        ++read;
        const auto band = std::find_if(points.begin(), points.end(),
                                       [&](const SpectrumPoint& p) { return p.frequencyHz == value->hertz; });
        ASSERT_NE(band, points.end()) << "x " << x << ": " << value->hertz << " Hz is no band's centre";
        EXPECT_EQ(value->levelDb, band->levelDb);
    }
    EXPECT_GT(read, 10);
}

} // namespace
} // namespace ondavix::fakes
