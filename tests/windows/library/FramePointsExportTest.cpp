// Tavorin_GetSpectrum as a host linked against the import library calls it: refusals, counts and
// capacities, a tone of known amplitude read back at its level through the engine, and reads while
// the FFT size changes under them.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "EngineViewTest.h"
#include "HostWindow.h"
#include "ViewReadings.h"
#include "bassengine/bass.h"
#include "ondavix/OndavixDefs.h"

namespace {

using ondavix::test::HostWindow;
using ondavix::test::LoudestLevel;
using ondavix::test::PumpMessages;
using ondavix::test::PumpUntil;

// A sine that repeats exactly every 4096 samples (200 periods of them), so that it stands at the
// centre of bin 200 of the view's default FFT (4096 samples, 2048 values): at 44100 Hz,
// 200 x 44100 / 4096 = 2153.32 Hz. Stereo float, peak amplitude `amplitude` on both channels.
struct BinCentredSine {
    double amplitude = 0.5;
    std::atomic<std::uint64_t> frame{0};
};

DWORD CALLBACK BinCentredSineProc(DWORD, void* buffer, DWORD length, void* user) {
    auto& sine = *static_cast<BinCentredSine*>(user);
    auto* out = static_cast<float*>(buffer);
    for (DWORD i = 0; i < length / 8; ++i) {
        const std::uint64_t n = sine.frame++ % 4096;
        out[2 * i] = out[2 * i + 1] =
            static_cast<float>(sine.amplitude * std::sin(2.0 * std::numbers::pi * 200.0 * static_cast<double>(n) / 4096.0));
    }
    return length;
}

constexpr double kBinHz = 44100.0 / 4096.0;

class SpectrumExport : public ondavix::test::EngineViewTest {
protected:
    // Plays the sine and binds the view to it; true once the view drew it.
    bool PlaySine(t_Tavorin_Display view, BinCentredSine& sine, HSTREAM& stream) {
        stream = BASS_StreamCreate(44100, 2, BASS_SAMPLE_FLOAT, BinCentredSineProc, &sine);
        if (!stream || !BASS_ChannelPlay(stream, FALSE) || Tavorin_SetChannel(view, stream, -1) != -1) return false;
        return PumpUntil([&] { return Level(view, 200) > -100.0; }, std::chrono::seconds(20));
    }

    // The level of the point at bin `bin` of the default FFT, or -1000 when there is none.
    static double Level(t_Tavorin_Display view, int bin, double* peak = nullptr) {
        std::vector<t_Tavorin_SpectrumPoint> points(4096);
        const int32_t n = Tavorin_GetSpectrum(view, points.data(), static_cast<int32_t>(points.size()));
        for (int32_t i = 0; i < n; ++i) {
            if (std::fabs(points[i].FrequencyHz - bin * kBinHz) < 1e-6) {
                if (peak) *peak = points[i].PeakDb;
                return points[i].LevelDb;
            }
        }
        return -1000.0;
    }
};

// A view in its own host window, bound to the playing sine and drawing it; freed after the test.
class ToneExport : public SpectrumExport {
protected:
    void SetUp() override {
        SpectrumExport::SetUp();
        view_ = CreateView(host_);
        ASSERT_NE(view_, nullptr);
        ASSERT_TRUE(PlaySine(view_, sine_, stream_)) << "no tone drawn";
    }
    void TearDown() override {
        if (view_) EXPECT_EQ(Tavorin_Free(view_), -1);
        if (stream_) BASS_StreamFree(stream_);
        PumpMessages();
        SpectrumExport::TearDown();
    }

    HostWindow host_{400, 300};
    t_Tavorin_Display view_ = nullptr;
    BinCentredSine sine_;
    HSTREAM stream_ = 0;
};

TEST_F(SpectrumExport, RefusesBadViewsAndCapacitiesAndGivesNothingBeforeTheFirstFrame) {
    t_Tavorin_SpectrumPoint point{};
    int notAView = 0;
    for (t_Tavorin_Display bad : {static_cast<t_Tavorin_Display>(nullptr), static_cast<t_Tavorin_Display>(&notAView)}) {
        EXPECT_EQ(Tavorin_GetSpectrum(bad, &point, 1), 0);
        EXPECT_EQ(Tavorin_GetSpectrum(bad, nullptr, 0), 0);
    }
    HostWindow host(400, 300);
    t_Tavorin_Display view = CreateView(host);
    ASSERT_NE(view, nullptr);
    // Whether or not the first frame is in yet: a flat line until a channel is bound.
    const int32_t available = Tavorin_GetSpectrum(view, nullptr, 0);
    EXPECT_TRUE(available == 0 || available == 2046) << available;
    EXPECT_EQ(Tavorin_GetSpectrum(view, &point, 0), 0);
    EXPECT_EQ(Tavorin_GetSpectrum(view, &point, -5), 0);
    EXPECT_EQ(Tavorin_Free(view), -1);
    EXPECT_EQ(Tavorin_GetSpectrum(view, nullptr, 0), 0) << "a freed view";
    PumpMessages();
}

// A sine of amplitude 0.5 at a bin centre: the engine reads the amplitude in that bin (a full-scale
// sine reads 1.0, 0 dB), so its point reads 20 log10(0.5) = -6.02 dB, and the Hann window puts half
// the amplitude into each neighbour, -12.04 dB. The loudest value under the mouse is the same.
TEST_F(ToneExport, ASineAtABinCentreReadsItsLevel) {
    const t_Tavorin_Display view = view_;

    // Every point: 2048 values, the line draws bins 1 to 2046.
    const int32_t available = Tavorin_GetSpectrum(view, nullptr, 0);
    ASSERT_EQ(available, 2046);
    std::vector<t_Tavorin_SpectrumPoint> points(static_cast<std::size_t>(available) + 10);
    ASSERT_EQ(Tavorin_GetSpectrum(view, points.data(), static_cast<int32_t>(points.size())), available);
    for (int32_t i = 0; i < available; ++i) {
        const double hertz = (i + 1) * kBinHz;
        ASSERT_NEAR(points[i].FrequencyHz, hertz, 1e-9) << i;
        ASSERT_NEAR(points[i].LowHz, hertz - kBinHz / 2, 1e-9) << i;
        ASSERT_NEAR(points[i].HighHz, hertz + kBinHz / 2, 1e-9) << i;
        ASSERT_EQ(points[i].PeakDb, points[i].LevelDb) << "no peak hold: the level";
    }
    EXPECT_NEAR(points[199].LevelDb, 20.0 * std::log10(0.5), 0.1);
    EXPECT_NEAR(points[198].LevelDb, 20.0 * std::log10(0.25), 0.1);
    EXPECT_NEAR(points[200].LevelDb, 20.0 * std::log10(0.25), 0.1);
    EXPECT_LT(points[100].LevelDb, -60.0);
    EXPECT_NEAR(LoudestLevel(Tavorin_GetValueAt, view, host_.Handle()), points[199].LevelDb, 0.01);

    // A short capacity takes the lowest points.
    std::vector<t_Tavorin_SpectrumPoint> three(3);
    ASSERT_EQ(Tavorin_GetSpectrum(view, three.data(), 3), 3);
    EXPECT_NEAR(three[2].FrequencyHz, 3 * kBinHz, 1e-9);

    // The level offset shifts the reading, the decibel scale draws it without changing it.
    t_Tavorin_Options o{};
    o.Size = sizeof o;
    ASSERT_EQ(Tavorin_GetOptions(view, &o), -1);
    o.LevelOffsetDb = 10.0;
    o.AmplitudeScale = TAVORIN_AMPLITUDE_DB;
    o.PeakHold = -1;
    ASSERT_EQ(Tavorin_SetOptions(view, &o), -1);
    double peak = 0.0;
    EXPECT_TRUE(PumpUntil([&] { return std::fabs(Level(view, 200, &peak) - 3.98) < 0.1; }, std::chrono::seconds(20)))
        << Level(view, 200);
    EXPECT_GE(peak, Level(view, 200) - 0.1) << "the held peak";
}

// Under A weighting the tone at 2153 Hz reads its level plus the A curve there, +1.2 dB (IEC
// 61672-1: 20 log10(f4^2 f^4 / ((f^2 + f1^2) sqrt((f^2 + f2^2)(f^2 + f3^2)) (f^2 + f4^2))) + 2.000).
TEST_F(ToneExport, AWeightingAddsTheCurveAtTheTonesFrequency) {
    const t_Tavorin_Display view = view_;
    const double f = 200 * kBinHz, f1 = 20.598997, f2 = 107.65265, f3 = 737.86223, f4 = 12194.217;
    const double a = 20 * std::log10(f4 * f4 * std::pow(f, 4) /
                                     ((f * f + f1 * f1) * std::sqrt((f * f + f2 * f2) * (f * f + f3 * f3)) * (f * f + f4 * f4))) +
                     2.0;
    t_Tavorin_Options o{};
    o.Size = sizeof o;
    ASSERT_EQ(Tavorin_GetOptions(view, &o), -1);
    o.Weighting = TAVORIN_WEIGHTING_A;
    ASSERT_EQ(Tavorin_SetOptions(view, &o), -1);
    const double expected = 20.0 * std::log10(0.5) + a;
    EXPECT_TRUE(PumpUntil([&] { return std::fabs(Level(view, 200) - expected) < 0.1; }, std::chrono::seconds(20)))
        << Level(view, 200) << " against " << expected;
}

// The host reads while it switches the FFT size: every read gives the points of one whole frame of
// one of the sizes (values - 2), never more than asked.
TEST_F(ToneExport, ReadsDuringFftSizeChangesGiveWholeFrames) {
    const t_Tavorin_Display view = view_;
    std::vector<t_Tavorin_SpectrumPoint> points(20000);
    const uint32_t flags[] = {0x80000000u, 0x80000007u, 0x80000002u, 0x80000004u};
    for (int round = 0; round < 3; ++round) {
        for (uint32_t flag : flags) {
            t_Tavorin_Params p{};
            ASSERT_EQ(Tavorin_GetParams(view, &p), -1);
            p.BASSFFTFlag = flag;
            ASSERT_EQ(Tavorin_SetParams(view, &p), -1);
            for (int read = 0; read < 5; ++read) {
                const int32_t n = Tavorin_GetSpectrum(view, points.data(), static_cast<int32_t>(points.size()));
                const bool oneSize = n == 126 || n == 16382 || n == 510 || n == 2046;
                EXPECT_TRUE(oneSize) << n;
                const int32_t shortRead = Tavorin_GetSpectrum(view, points.data(), 7);
                EXPECT_EQ(shortRead, 7);
                PumpMessages();
            }
        }
    }
}

} // namespace
