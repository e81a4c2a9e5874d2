// What a user sees: the view's picture read back from the screen (GDI from the screen's device
// context, which reads what the X screen shows under Wine), not from the swap chain. A host feeds
// the view a single peak through the callback and moves it; the screen must follow, with the peak
// where the scene's numbers put it.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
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

std::int32_t __stdcall OnePeak(void*, float* data, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) data[i] = 0.0f;
    const int index = peakIndex.load();
    if (index > 0 && index < count) data[index] = 1.0f;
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
ScreenPoint PredictedPeak(int index, double zoom, int width, int height) {
    const float x = static_cast<float>(index) * 0.9175f;
    const double worldX = x * static_cast<double>(static_cast<float>(zoom * 92.0 / 100.0 * 0.00695));
    const double worldY = 0.75 * 11.3;
    const double depth = 15.0 - 0.01;
    const double ndcX = 2.4142134 * (worldX - 5.99712) / depth;
    const double ndcY = 2.4142134 * (worldY - 5.6) / depth;
    // Pixel indices: pixel centres sit at .5.
    return {(ndcX + 1.0) * 0.5 * width - 0.5, (1.0 - ndcY) * 0.5 * height - 0.5};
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
    }

    void TearDown() override {
        if (view_) {
            EXPECT_EQ(Api().Free(view_), -1);
        }
    }

    const OndavixExports& Api() const { return library_.Api(); }

    void SetZoom(double zoom) {
        t_Tavorin_Params params{};
        ASSERT_EQ(Api().GetParams(view_, &params), -1);
        params.GFXZoom = zoom;
        params.GFXScroll = 0.0;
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
    return "(" + std::to_string(point->x) + ", " + std::to_string(point->y) + ")";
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

} // namespace
} // namespace ondavix::test
