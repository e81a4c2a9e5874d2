// What a user sees: the view's picture read back from the screen (GDI from the screen's device
// context, which reads what the X screen shows under Wine), not from the swap chain. A host feeds
// the view a single peak through the callback and moves it; the screen must follow, with the peak
// where the scene's numbers put it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HostWindow.h"
#include "OndavixLibrary.h"
#include "ScreenPixels.h"

namespace ondavix::test {
namespace {

using namespace std::chrono_literals;

constexpr int kFftValues = 2048; // the default FFT size

std::atomic<int> peakIndex{256};
std::atomic<float> peakValue{1.0f};

std::int32_t __stdcall OnePeak(void*, float* data, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) data[i] = 0.0f;
    const int index = peakIndex.load();
    if (index > 0 && index < count) data[index] = peakValue.load();
    return 1;
}

struct ScreenPoint {
    double x;
    double y;
};

// Where the top of a peak of value 1 at FFT value `index` lands in a panel of width x height, from
// the scene's own numbers: x step 0.9175 a value at 2048 values; world scale 0.00695 x 0.92 x zoom
// (0.006394 at zoom 1) by 11.3; camera at x 5.99712, y 5.6, 15 units in front of the plane; the
// line 0.01 in front of the plane; a peak of 1 at amplitude 1 is 0.75 high; cot(pi/8) = 2.4142134
// on both axes whatever the panel's shape.
// modelX is where the peak's value stands along the line (index * 0.9175 on the linear scale);
// lineDepth how far behind the newest line it is (0.4 world units a line of history). Scrolled, the
// camera moves right by (zoom x 12.0165 - 12.0165) x scroll.
ScreenPoint PredictedTop(double modelX, double zoom, double lineDepth, int width, int height, double scroll = 0.0) {
    const double worldX = modelX * static_cast<double>(static_cast<float>(zoom * 92.0 / 100.0 * 0.00695));
    const double worldY = 0.75 * 11.3;
    const double depth = 15.0 - 0.01 + lineDepth;
    const double cameraX = (zoom * 12.0165 - 12.0165) * scroll + 5.99712;
    const double ndcX = 2.4142134 * (worldX - cameraX) / depth;
    const double ndcY = 2.4142134 * (worldY - 5.6) / depth;
    // Pixel indices: pixel centres sit at .5.
    return {(ndcX + 1.0) * 0.5 * width - 0.5, (1.0 - ndcY) * 0.5 * height - 0.5};
}

ScreenPoint PredictedPeak(int index, double zoom, int width, int height) {
    return PredictedTop(static_cast<double>(static_cast<float>(index) * 0.9175f), zoom, 0.0, width, height);
}

// On the logarithmic axis from 20 Hz to 22050 Hz (44100 Hz, 2048 values), value i (at
// i * 22050 / 2048 Hz) stands at 0.9175 * (1 + 2045 * ln(f / 20) / ln(1102.5)).
double LogAxisModelX(int index) {
    const double hertz = index * 22050.0 / 2048.0;
    return 0.9175 * (1.0 + 2045.0 * std::log(hertz / 20.0) / std::log(22050.0 / 20.0));
}

bool Red(std::uint32_t pixel) { return ((pixel >> 16) & 0xFF) > 120; }
bool Green(std::uint32_t pixel) { return ((pixel >> 8) & 0xFF) > 120 && ((pixel >> 16) & 0xFF) < 100; }

// The highest pixel of the kind within columns x0..x1.
std::optional<ScreenPoint> HighestInColumns(const ScreenPixels& shot, int x0, int x1, bool (*kind)(std::uint32_t)) {
    for (int y = 0; y < shot.height; ++y) {
        for (int x = std::max(x0, 0); x <= std::min(x1, shot.width - 1); ++x) {
            if (kind(shot.At(x, y))) return ScreenPoint{static_cast<double>(x), static_cast<double>(y)};
        }
    }
    return std::nullopt;
}

bool Near(const std::optional<ScreenPoint>& seen, const ScreenPoint& expected) {
    return seen && std::abs(seen->x - expected.x) <= 2.0 && std::abs(seen->y - expected.y) <= 2.0;
}

// The line's highest lit pixel: the peak's top. Lit means clearly red (the line is yellow to red;
// the background is black and the grid a dark grey).
std::optional<ScreenPoint> HighestLitPixel(const ScreenPixels& shot) {
    for (int y = 0; y < shot.height; ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < shot.width; ++x) {
            if (((shot.At(x, y) >> 16) & 0xFF) > 120) {
                if (first < 0) first = x;
                last = x;
            }
        }
        if (first >= 0) return ScreenPoint{(first + last) / 2.0, static_cast<double>(y)};
    }
    return std::nullopt;
}

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        peakIndex = 256;
        peakValue = 1.0f;
        ASSERT_TRUE(library_.Complete()) << "Ondavix.dll not loadable from dist";
        t_Tavorin_CreateParams create{};
        create.ParentWindow = host_.Handle();
        create.Antialiasing = 4;
        view_ = Api().Create(&create);
        ASSERT_NE(view_, nullptr);
        t_Tavorin_Params params{};
        ASSERT_EQ(Api().GetParams(view_, &params), -1);
        params.OnNeedFFTData = OnePeak;
        ASSERT_EQ(Api().SetParams(view_, &params), -1);
        inner_ = FindWindowExW(FindWindowExW(host_.Handle(), nullptr, L"TTavorin", nullptr), nullptr,
                               L"TPanelSpectrum", nullptr);
        ASSERT_NE(inner_, nullptr);
        ASSERT_TRUE(GetClientRect(inner_, &client_));
        area_ = ScreenRectOfClient(inner_);
        // The first frame may take long (a 32-bit view under emulation needs 15 to 20 s for its
        // device); the cases time what follows it.
        const ScreenPoint first = PredictedPeak(peakIndex.load(), 1.0, client_.right, client_.bottom);
        const auto seen = WaitForPeakAt(first, 90s);
        ASSERT_TRUE(seen && std::abs(seen->x - first.x) <= 2.0 && std::abs(seen->y - first.y) <= 2.0)
            << "the view's first frames never reached the screen";
    }

    void TearDown() override {
        if (view_) {
            EXPECT_EQ(Api().Free(view_), -1);
        }
    }

    const OndavixExports& Api() const { return library_.Api(); }

    template <typename Change>
    void ChangeOptions(Change change) {
        t_Tavorin_Options options{};
        options.Size = sizeof options;
        ASSERT_EQ(Api().GetOptions(view_, &options), -1);
        change(options);
        ASSERT_EQ(Api().SetOptions(view_, &options), -1);
    }

    void SetSampleRate(std::int32_t rate) {
        t_Tavorin_Params params{};
        ASSERT_EQ(Api().GetParams(view_, &params), -1);
        params.CustomSampleRate = rate;
        ASSERT_EQ(Api().SetParams(view_, &params), -1);
    }

    // Waits until the highest pixel of the kind in the columns around expected.x is near expected.
    std::optional<ScreenPoint> WaitForTopInColumns(const ScreenPoint& expected, bool (*kind)(std::uint32_t),
                                                   std::chrono::milliseconds timeout) {
        std::optional<ScreenPoint> seen;
        const int x = static_cast<int>(std::lround(expected.x));
        PumpUntil(
            [&] {
                const auto shot = ReadScreen(area_);
                seen = shot ? HighestInColumns(*shot, x - 2, x + 2, kind) : std::nullopt;
                return Near(seen, expected);
            },
            timeout);
        return seen;
    }

    void SetZoom(double zoom, double scroll = 0.0) {
        t_Tavorin_Params params{};
        ASSERT_EQ(Api().GetParams(view_, &params), -1);
        params.GFXZoom = zoom;
        params.GFXScroll = scroll;
        ASSERT_EQ(Api().SetParams(view_, &params), -1);
    }

    // Waits until the screen shows the peak within two pixels of where it belongs; the last
    // place seen otherwise.
    std::optional<ScreenPoint> WaitForPeakAt(const ScreenPoint& expected, std::chrono::milliseconds timeout) {
        std::optional<ScreenPoint> seen;
        PumpUntil(
            [&] {
                const auto shot = ReadScreen(area_);
                seen = shot ? HighestLitPixel(*shot) : std::nullopt;
                return seen && std::abs(seen->x - expected.x) <= 2.0 && std::abs(seen->y - expected.y) <= 2.0;
            },
            timeout);
        return seen;
    }

    OndavixLibrary library_{DistOndavixPath()};
    HostWindow host_{400, 300};
    t_Tavorin_Display view_ = nullptr;
    HWND inner_ = nullptr;
    RECT client_{};
    RECT area_{};
};

std::string Describe(const std::optional<ScreenPoint>& point) {
    if (!point) return "nothing lit";
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f)", point->x, point->y);
    return text;
}

TEST_F(ScreenTest, TheScreenFollowsAMovingPeakFrameAfterFrame) {
    // Five places across the band, each reached within a few frames of the host moving the peak.
    for (const int index : {256, 700, 1100, 1500, 1900, 256}) {
        SCOPED_TRACE("peak at value " + std::to_string(index));
        peakIndex = index;
        const ScreenPoint expected = PredictedPeak(index, 1.0, client_.right, client_.bottom);
        const auto start = std::chrono::steady_clock::now();
        const auto seen = WaitForPeakAt(expected, 3s);
        ASSERT_TRUE(seen && std::abs(seen->x - expected.x) <= 2.0 && std::abs(seen->y - expected.y) <= 2.0)
            << "expected the peak near " << Describe(expected) << ", the screen shows " << Describe(seen);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        std::printf("[screen] peak at value %d on screen at %s after %lld ms\n", index, Describe(seen).c_str(),
                    static_cast<long long>(took.count()));
    }
}

TEST_F(ScreenTest, ZoomStretchesTheLineOnTheScreenAsTheSceneSays) {
    struct Case {
        double zoom;
        int index;
    };
    for (const Case& c : {Case{1.0, 300}, Case{2.0, 300}, Case{2.0, 800}, Case{4.0, 200}}) {
        SCOPED_TRACE("zoom " + std::to_string(c.zoom) + ", peak at value " + std::to_string(c.index));
        SetZoom(c.zoom);
        peakIndex = c.index;
        const ScreenPoint expected = PredictedPeak(c.index, c.zoom, client_.right, client_.bottom);
        ASSERT_GT(expected.x, 0.0);
        ASSERT_LT(expected.x, client_.right);
        const auto seen = WaitForPeakAt(expected, 3s);
        EXPECT_TRUE(seen && std::abs(seen->x - expected.x) <= 2.0 && std::abs(seen->y - expected.y) <= 2.0)
            << "expected the peak near " << Describe(expected) << ", the screen shows " << Describe(seen);
    }
}

// A host reads back the peak it sees: the value under the peak's place on the screen is the peak
// (value 1, 0 dB) at its own frequency (value i at i x 44100 / 4096 Hz), whatever the zoom, the
// scroll or the axis. At zoom 1 a pixel column covers about six values, most of them silent.
TEST_F(ScreenTest, TheValueUnderAPeakSeenOnTheScreenIsThatPeak) {
    SetSampleRate(44100);
    struct Case {
        double zoom;
        double scroll;
        bool logarithmic;
        int index;
    };
    const Case cases[] = {{1.0, 0.0, false, 512}, {1.0, 0.0, false, 1022}, {1.0, 0.0, false, 1401},
                          {2.0, 0.0, false, 300}, {4.0, 0.0, false, 200},  {4.0, 0.5, false, 1000},
                          {1.0, 0.0, true, 93},   {1.0, 0.0, true, 700}};
    for (const Case& c : cases) {
        SCOPED_TRACE("zoom " + std::to_string(c.zoom) + ", scroll " + std::to_string(c.scroll) +
                     (c.logarithmic ? ", logarithmic" : ", linear") + ", peak at value " + std::to_string(c.index));
        SetZoom(c.zoom, c.scroll);
        ChangeOptions([&](t_Tavorin_Options& o) {
            o.FrequencyScale = c.logarithmic ? TAVORIN_SCALE_LOGARITHMIC : TAVORIN_SCALE_LINEAR;
        });
        peakIndex = c.index;
        const double modelX =
            c.logarithmic ? LogAxisModelX(c.index) : static_cast<double>(static_cast<float>(c.index) * 0.9175f);
        const ScreenPoint expected = PredictedTop(modelX, c.zoom, 0.0, client_.right, client_.bottom, c.scroll);
        const auto seen = WaitForPeakAt(expected, 3s);
        ASSERT_TRUE(Near(seen, expected)) << "expected the peak near " << Describe(expected) << ", the screen shows "
                                          << Describe(seen);
        // The point under the peak's top, in the host window's client area.
        POINT point{static_cast<LONG>(std::lround(expected.x)), static_cast<LONG>(std::lround(seen->y))};
        ASSERT_TRUE(ClientToScreen(inner_, &point) && ScreenToClient(host_.Handle(), &point));
        double hertz = 0.0, level = 0.0;
        ASSERT_EQ(Api().GetValueAt(view_, point.x, point.y, &hertz, &level), -1);
        EXPECT_NEAR(hertz, c.index * 44100.0 / 4096.0, 1e-6);
        EXPECT_NEAR(level, 0.0, 1e-3);
    }
}

// Beyond the parameter record: each option through the exports, as the screen shows it.

TEST_F(ScreenTest, ALogarithmicScalePutsEachToneWhereTheAxisSays) {
    SetSampleRate(44100);
    ChangeOptions([](t_Tavorin_Options& o) { o.FrequencyScale = TAVORIN_SCALE_LOGARITHMIC; });
    // 108 Hz, 1001 Hz and 7.5 kHz: a linear scale would put them at a tenth of these places.
    for (const int index : {10, 93, 700}) {
        SCOPED_TRACE("peak at value " + std::to_string(index));
        peakIndex = index;
        const ScreenPoint expected = PredictedTop(LogAxisModelX(index), 1.0, 0.0, client_.right, client_.bottom);
        const auto seen = WaitForPeakAt(expected, 3s);
        EXPECT_TRUE(Near(seen, expected)) << "expected the peak near " << Describe(expected) << ", the screen shows "
                                          << Describe(seen);
    }
}

// Pixels that differ between two pictures (all of them when the sizes differ).
std::size_t Differing(const ScreenPixels& a, const ScreenPixels& b) {
    if (a.pixels.size() != b.pixels.size()) return std::max(a.pixels.size(), b.pixels.size());
    std::size_t differing = 0;
    for (std::size_t k = 0; k < a.pixels.size(); ++k) differing += a.pixels[k] != b.pixels[k];
    return differing;
}

TEST_F(ScreenTest, DefaultOptionsDrawThePictureOfAViewWhoseOptionsWereNeverSet) {
    peakIndex = 700;
    const ScreenPoint expected = PredictedPeak(700, 1.0, client_.right, client_.bottom);
    ASSERT_TRUE(Near(WaitForPeakAt(expected, 3s), expected));
    // The picture once it holds still: two reads in a row alike.
    std::optional<ScreenPixels> untouched = ReadScreen(area_);
    ASSERT_TRUE(untouched);
    ASSERT_TRUE(PumpUntil(
        [&] {
            auto next = ReadScreen(area_);
            const bool still = next && Differing(*next, *untouched) == 0;
            if (next) untouched = std::move(next);
            return still;
        },
        5s))
        << "the picture of a steady peak never held still";

    t_Tavorin_Options defaults{};
    defaults.Size = sizeof defaults;
    ASSERT_EQ(Api().GetOptions(view_, &defaults), -1);
    // Through every feature and back to the defaults.
    ChangeOptions([](t_Tavorin_Options& o) {
        o.FrequencyScale = TAVORIN_SCALE_LOGARITHMIC;
        o.AttackMs = 50;
        o.ReleaseMs = 50;
        o.PeakHold = -1;
        o.HistoryLines = 16;
    });
    // The features on the screen (the logarithmic scale moves the peak), then back to the defaults.
    ASSERT_TRUE(PumpUntil(
        [&] {
            const auto shot = ReadScreen(area_);
            return shot && Differing(*shot, *untouched) > 0;
        },
        3s))
        << "the options changed nothing on the screen";
    ASSERT_EQ(Api().SetOptions(view_, &defaults), -1);
    // The picture comes back pixel for pixel within a few frames; the last read tells how far off
    // it stayed.
    std::size_t differing = 0;
    PumpUntil(
        [&] {
            const auto again = ReadScreen(area_);
            differing = again ? Differing(*again, *untouched) : untouched->pixels.size();
            return differing == 0;
        },
        5s);
    EXPECT_EQ(differing, 0u) << "pixels differ from the picture before any option was set";
}

TEST_F(ScreenTest, PeakHoldKeepsTheMaximumAboveAFallingSignal) {
    ChangeOptions([](t_Tavorin_Options& o) {
        o.PeakHold = -1;
        o.PeakColor = 0xFF00FF00u; // green, unlike anything else in the picture
        o.PeakHoldMs = 60000;      // held for the whole test
    });
    peakIndex = 500;
    peakValue = 1.0f;
    const ScreenPoint top = PredictedPeak(500, 1.0, client_.right, client_.bottom);
    ASSERT_TRUE(Near(WaitForPeakAt(top, 3s), top));
    peakValue = 0.0f; // the signal falls silent
    const auto held = WaitForTopInColumns(top, Green, 3s);
    EXPECT_TRUE(Near(held, top)) << "expected the held peak near " << Describe(top) << ", green seen at "
                                 << Describe(held);
    const auto shot = ReadScreen(area_);
    ASSERT_TRUE(shot);
    const int x = static_cast<int>(std::lround(top.x));
    const auto line = HighestInColumns(*shot, x - 2, x + 2, Red);
    EXPECT_TRUE(!line || line->y > top.y + 20) << "the live line fell, the held peak stays: red at " << Describe(line);
    peakValue = 1.0f;
}

TEST_F(ScreenTest, HistoryLinesStandBehindTheNewest) {
    peakIndex = 300;
    const ScreenPoint newest = PredictedPeak(300, 1.0, client_.right, client_.bottom);
    ASSERT_TRUE(Near(WaitForPeakAt(newest, 3s), newest));
    // Two lines back the peak stands 0.8 world units further away: further right (towards the
    // camera's x) and lower (towards its height).
    const double modelX = static_cast<double>(static_cast<float>(300) * 0.9175f);
    const ScreenPoint twoBack = PredictedTop(modelX, 1.0, 0.8, client_.right, client_.bottom);
    ASSERT_GT(twoBack.x - newest.x, 4.0) << "the test needs the two places apart";
    {
        const auto shot = ReadScreen(area_);
        ASSERT_TRUE(shot);
        const int x = static_cast<int>(std::lround(twoBack.x));
        const auto before = HighestInColumns(*shot, x - 2, x + 2, Red);
        ASSERT_FALSE(Near(before, twoBack)) << "without history nothing stands there";
    }
    ChangeOptions([](t_Tavorin_Options& o) { o.HistoryLines = 8; });
    const auto seen = WaitForTopInColumns(twoBack, Red, 3s);
    EXPECT_TRUE(Near(seen, twoBack)) << "expected the line two back near " << Describe(twoBack)
                                     << ", the screen shows " << Describe(seen);
}

} // namespace
} // namespace ondavix::test
