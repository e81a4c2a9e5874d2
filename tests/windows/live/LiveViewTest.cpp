// A live view in a real host window, drawn by the real Direct3D renderer and fed a known frame by
// the host's C callback: the picture read back from the render target, the thread the callback
// runs on, a resize while rendering and freeing while rendering.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "HostWindow.h"
#include "LiveHarness.h"
#include "audio/BassApi.h"
#include "ondavix/OndavixDefs.h"
#include "view/Tavorin.h"
#include "view/ViewOptions.h"
#include "widgets/Win32ViewWindows.h"

namespace ondavix::test {
namespace {

using namespace std::chrono_literals;

// The known frame: FFT values 1.0 over a band of indices, silence elsewhere. At amplitude 1 a
// value of 1 draws at y = 0.75: a flat plateau, coloured evenly, well inside the picture.
constexpr std::uint32_t kFftSize = 2048;
constexpr std::uint32_t kPlateauFirst = 600;
constexpr std::uint32_t kPlateauLast = 800;
constexpr float kPlateauY = 0.75f;
constexpr std::uint32_t kSilentIndex = 300;

// What the callback saw; one view at a time uses it.
struct FrameFeed {
    std::atomic<int> calls{0};
    std::atomic<DWORD> lastThread{0};
    std::atomic<void*> lastDisplay{nullptr};
    std::atomic<DWORD> hostThread{0};
    std::atomic<int> callsOnHostThread{0};
};
FrameFeed feed;

std::int32_t ONDAVIX_CALL KnownFrame(t_Tavorin_Display display, float* data, std::int32_t count)
{
    const DWORD thread = GetCurrentThreadId();
    feed.lastThread = thread;
    feed.lastDisplay = display;
    if (thread == feed.hostThread.load()) ++feed.callsOnHostThread;
    ++feed.calls;
    for (std::int32_t i = 0; i < count; ++i) {
        const auto index = static_cast<std::uint32_t>(i);
        data[i] = index >= kPlateauFirst && index <= kPlateauLast ? 1.0f : 0.0f;
    }
    return 1;
}

// Every value 1.0: each fractional-octave band then holds the power of the bins it covers.
std::int32_t ONDAVIX_CALL FlatFrame(t_Tavorin_Display, float* data, std::int32_t count)
{
    std::fill(data, data + count, 1.0f);
    return 1;
}

struct Colour {
    int r, g, b;
};

// The rasteriser covers some of a pixel's four samples along a thin line, so after the resolve a
// line pixel holds the line's colour scaled by its coverage (a quarter, a half, ...), mixed with
// the grid where they cross. A pixel has the colour when, brought to the colour's brightness, it
// matches it; too faint a pixel (under a quarter) tells nothing.
bool Matches(const Rgba8& pixel, Colour colour)
{
    const int brightest = std::max({int{pixel[0]}, int{pixel[1]}, int{pixel[2]}});
    if (brightest < 48) return false;
    const double scale = std::max({colour.r, colour.g, colour.b}) / static_cast<double>(brightest);
    auto close = [&](int channel, int expected) { return std::abs(channel * scale - expected) <= 24.0; };
    return close(pixel[0], colour.r) && close(pixel[1], colour.g) && close(pixel[2], colour.b);
}

bool HasColourAt(const PixelImage& image, int x, int y, Colour colour)
{
    return x >= 0 && y >= 0 && x < static_cast<int>(image.width) && y < static_cast<int>(image.height) &&
           Matches(image.At(static_cast<UINT>(x), static_cast<UINT>(y)), colour);
}

// Rows with the colour in the columns within two of `column` (a thin line leaves gaps).
std::vector<int> RowsWithColour(const PixelImage& image, int column, Colour colour)
{
    std::vector<int> rows;
    for (int y = 0; y < static_cast<int>(image.height); ++y) {
        for (int x = column - 2; x <= column + 2; ++x) {
            if (HasColourAt(image, x, y, colour)) {
                rows.push_back(y);
                break;
            }
        }
    }
    return rows;
}

// The run of columns around `column` that hold the colour within two rows of `row`, bridging
// gaps of up to two columns.
std::pair<int, int> ColumnRunWithColour(const PixelImage& image, int column, int row, Colour colour)
{
    auto lit = [&](int x) {
        for (int y = row - 2; y <= row + 2; ++y) {
            if (HasColourAt(image, x, y, colour)) return true;
        }
        return false;
    };
    auto litNear = [&](int x, int step) { return lit(x + step) || lit(x + 2 * step) || lit(x + 3 * step); };
    int left = column;
    int right = column;
    while (litNear(left, -1)) {
        --left;
        while (!lit(left)) --left;
    }
    while (litNear(right, 1)) {
        ++right;
        while (!lit(right)) ++right;
    }
    return {left, right};
}

struct Scheme {
    const char* name;
    std::uint8_t value;
    Colour plateau; // y = 0.75
    Colour silence; // y = 0
};

// Yellow-red: (1, 1 - y, 0) up to y = 1; blue-red: (y, 0, 1). Silence draws at y = 0.
const Scheme kYellowRed{"yellow-red", 0, {255, 64, 0}, {255, 255, 0}};
const Scheme kBlueRed{"blue-red", 1, {191, 0, 255}, {0, 0, 255}};

class LiveView : public ::testing::Test {
protected:
    void SetUp() override
    {
        feed.calls = 0;
        feed.callsOnHostThread = 0;
        feed.hostThread = GetCurrentThreadId();
    }

    void CreateView()
    {
        TavorinPlatform platform;
        platform.createWindows = [this](IViewWindowEvents& events) { return CreateViewWindows(host_.Handle(), events); };
        platform.rendererFactory = &factory_;
        platform.bass = &noBass_;
        view_ = std::make_unique<TTavorin>(platform);
        view_->SetCallbackOnNeedFFTData(KnownFrame);
        view_->Windows().SetViewBounds({0, 0, kHostWidth, kHostHeight});
        view_->Windows().ShowView();
        view_->StartRendering();
        ASSERT_TRUE(view_->IsRendering());
        ASSERT_NE(view_->Renderer(), nullptr);
        creationCalls_ = feed.callsOnHostThread.load();
        WaitForPresents(3);
    }

    void WaitForPresents(std::uint64_t frames)
    {
        const std::uint64_t target = factory_.Presents() + frames;
        ASSERT_TRUE(PumpUntil([&] { return factory_.Presents() >= target; }, 60s)) << "the view stopped drawing";
    }

    // The picture of a frame drawn after the current property values were in place.
    PixelImage Capture()
    {
        factory_.RequestCapture(2);
        std::optional<PixelImage> image;
        PumpUntil([&] { return (image = factory_.TakeCapture()).has_value(); }, 60s);
        if (!image) throw std::runtime_error("no frame was captured");
        return *image;
    }

    // The plateau and the silent part of the line where the transforms put them, in the colours.
    void ExpectLineWherePredicted(const PixelImage& image, const Scheme& scheme, double zoom, double scroll)
    {
        CheckLine(image, scheme, zoom, scroll);
        if (::testing::Test::HasFailure()) {
            // The picture, for a look at what was drawn instead.
            char path[MAX_PATH + 64];
            const DWORD length = GetTempPathA(MAX_PATH, path);
            std::snprintf(path + length, 64, "ondavix-live-%d.ppm", ++savedPictures_);
            if (SavePpm(image, path)) std::printf("picture saved as %s\n", path);
        }
    }

    void CheckLine(const PixelImage& image, const Scheme& scheme, double zoom, double scroll)
    {
        SCOPED_TRACE(::testing::Message() << scheme.name << " zoom " << zoom << " scroll " << scroll);
        const int w = static_cast<int>(image.width);
        const int h = static_cast<int>(image.height);
        const PixelPoint middle = PredictLinePixel(kFftSize, (kPlateauFirst + kPlateauLast) / 2, kPlateauY, zoom, scroll, w, h);
        const PixelPoint first = PredictLinePixel(kFftSize, kPlateauFirst, kPlateauY, zoom, scroll, w, h);
        const PixelPoint last = PredictLinePixel(kFftSize, kPlateauLast, kPlateauY, zoom, scroll, w, h);
        ASSERT_GT(first.x, 2.0);
        ASSERT_LT(last.x, w - 2.0);
        ASSERT_GT(middle.y, 2.0);

        const int column = static_cast<int>(std::floor(middle.x));
        const int row = static_cast<int>(std::floor(middle.y));
        const std::vector<int> rows = RowsWithColour(image, column, scheme.plateau);
        ASSERT_FALSE(rows.empty()) << "no plateau pixel in column " << column << ", predicted row " << row;
        for (int lit : rows) {
            EXPECT_NEAR(lit, row, 2) << "column " << column;
        }

        const auto [left, right] = ColumnRunWithColour(image, column, rows.front(), scheme.plateau);
        EXPECT_NEAR(left, std::floor(first.x), 2);
        EXPECT_NEAR(right, std::floor(last.x), 2);

        const PixelPoint silent = PredictLinePixel(kFftSize, kSilentIndex, 0.0f, zoom, scroll, w, h);
        if (silent.x >= 0.0 && silent.x < w) {
            const std::vector<int> silentRows = RowsWithColour(image, static_cast<int>(std::floor(silent.x)), scheme.silence);
            ASSERT_FALSE(silentRows.empty()) << "no silent line pixel at column " << std::floor(silent.x);
            for (int lit : silentRows) {
                EXPECT_NEAR(lit, std::floor(silent.y), 2);
            }
        }
    }

    static constexpr int kHostWidth = 640;
    static constexpr int kHostHeight = 480;

    HostWindow host_{kHostWidth, kHostHeight};
    CapturingRendererFactory factory_;
    BassApi noBass_; // no library bound: frames come from the callback alone
    std::unique_ptr<TTavorin> view_;
    int creationCalls_ = 0;
    int savedPictures_ = 0;
};

TEST_F(LiveView, DrawsTheKnownFrameWhereTheTransformsPutItInBothSchemes)
{
    ASSERT_NO_FATAL_FAILURE(CreateView());
    for (const Scheme& scheme : {kYellowRed, kBlueRed}) {
        view_->SetSpectrumColor(scheme.value);
        const PixelImage image = Capture();
        const Bounds inner = view_->Windows().InnerBounds();
        EXPECT_EQ(static_cast<int>(image.width), inner.width);
        EXPECT_EQ(static_cast<int>(image.height), inner.height);
        ExpectLineWherePredicted(image, scheme, 1.0, 0.0);
    }
}

TEST_F(LiveView, ZoomAndScrollMoveTheLineAsPredicted)
{
    ASSERT_NO_FATAL_FAILURE(CreateView());
    struct Case {
        double zoom, scroll;
    };
    const PixelImage whole = Capture();
    const double wholeMiddle =
        PredictLinePixel(kFftSize, (kPlateauFirst + kPlateauLast) / 2, kPlateauY, 1.0, 0.0, whole.width, whole.height).x;
    for (const Case c : {Case{2.0, 0.0}, Case{2.0, 0.5}, Case{1.5, 0.25}, Case{1.0, 1.0}}) {
        view_->SetGFXZoom(c.zoom);
        view_->SetGFXScroll(c.scroll);
        const PixelImage image = Capture();
        ExpectLineWherePredicted(image, kYellowRed, c.zoom, c.scroll);
        const double middle =
            PredictLinePixel(kFftSize, (kPlateauFirst + kPlateauLast) / 2, kPlateauY, c.zoom, c.scroll, image.width, image.height).x;
        if (c.zoom != 1.0) {
            EXPECT_GT(std::abs(middle - wholeMiddle), 20.0) << "the case would not tell a moved line";
        }
    }
}

// At the smallest FFT size (128 values at 44100 Hz, 172 Hz a bin) there are 240 bands of 1/24 octave
// from 20 Hz up, 960 vertices of bars over a line of 127: the highest bands stand at the line's
// right end all the same. Value 120 (20672 Hz) lies in the band of mid-band frequency
// 1000 * G^(211/48) = 20836 Hz (G = 10^(3/10)), edges a factor G^(1/48) either side: 20538 to
// 21138 Hz, 600 Hz or 3.48 bins of 1.0. Its magnitude is sqrt(3.48), its bar's top at
// y = 0.75 * 3.48^(1/8) = 0.877, yellow-red (1, 1 - 0.877, 0).
TEST_F(LiveView, TheHighestBandsStandAtTheLinesEndAtTheSmallestFftSize)
{
    ASSERT_NO_FATAL_FAILURE(CreateView());
    view_->SetCallbackOnNeedFFTData(FlatFrame);
    view_->SetBASSFFTFlag(0x80000000);
    view_->SetCustomSampleRate(44100);
    ViewOptions options = view_->Options();
    options.bandsPerOctave = 24;
    view_->SetOptions(options);
    WaitForPresents(3);
    const PixelImage image = Capture();
    const double topY = 0.75 * std::pow(600.0 / (44100.0 / 2 / 128), 0.125);
    const PixelPoint top = PredictLinePixel(128, 120, static_cast<float>(topY), 1.0, 0.0, image.width, image.height);
    const Colour barTop{255, static_cast<int>(255 * (1.0 - topY)), 0};
    const std::vector<int> rows = RowsWithColour(image, static_cast<int>(std::floor(top.x)), barTop);
    const bool nearTop = std::any_of(rows.begin(), rows.end(), [&](int row) { return std::abs(row - top.y) <= 2.5; });
    EXPECT_TRUE(nearTop) << "no bar top at column " << std::floor(top.x) << ", row " << top.y;
    if (!nearTop) {
        char path[MAX_PATH + 64];
        const DWORD length = GetTempPathA(MAX_PATH, path);
        std::snprintf(path + length, 64, "ondavix-live-bars.ppm");
        if (SavePpm(image, path)) std::printf("picture saved as %s\n", path);
    }
}

TEST_F(LiveView, TheCallbackRunsOnTheRenderThreadAfterCreation)
{
    ASSERT_NO_FATAL_FAILURE(CreateView());
    view_->SetGFXZoom(1.5); // host-thread property changes do not bring the callback over
    WaitForPresents(5);
    EXPECT_EQ(feed.lastDisplay.load(), static_cast<void*>(view_.get()));
    EXPECT_EQ(feed.lastThread.load(), factory_.PresentThread());
    EXPECT_NE(feed.lastThread.load(), GetCurrentThreadId());
    // Creation fetches the first line itself, on this thread; from then on only the render thread asks.
    EXPECT_EQ(creationCalls_, 1);
    EXPECT_EQ(feed.callsOnHostThread.load(), creationCalls_);
    EXPECT_GT(feed.calls.load(), creationCalls_ + 5);
}

TEST_F(LiveView, AResizeWhileRenderingGoesOnRenderingAtTheNewSize)
{
    ASSERT_NO_FATAL_FAILURE(CreateView());
    ASSERT_EQ(factory_.RenderersCreated(), 1);
    view_->Windows().SetViewBounds({0, 0, 500, 360});
    EXPECT_TRUE(view_->IsRendering());
    EXPECT_EQ(factory_.RenderersCreated(), 2);
    const Bounds inner = view_->Windows().InnerBounds();
    EXPECT_LT(inner.width, 500);
    EXPECT_EQ(factory_.LastWidth(), inner.width);
    EXPECT_EQ(factory_.LastHeight(), inner.height);
    WaitForPresents(3);
    const PixelImage image = Capture();
    EXPECT_EQ(static_cast<int>(image.width), inner.width);
    EXPECT_EQ(static_cast<int>(image.height), inner.height);
    ExpectLineWherePredicted(image, kYellowRed, 1.0, 0.0);
    // The re-initialisation builds the first line on this thread, as creation does.
    EXPECT_EQ(feed.callsOnHostThread.load(), creationCalls_ + 1);
}

TEST_F(LiveView, FreeWhileRenderingReturnsAndLeavesNoThread)
{
    // A first view brings up whatever threads the platform keeps for the whole process.
    ASSERT_NO_FATAL_FAILURE(CreateView());
    view_.reset();
    PumpMessages();
    const std::set<DWORD> before = ProcessThreadIds();

    ASSERT_NO_FATAL_FAILURE(CreateView());
    const DWORD renderThread = factory_.PresentThread();
    ASSERT_NE(renderThread, 0u);
    EXPECT_EQ(before.count(renderThread), 0u);
    EXPECT_EQ(ProcessThreadIds().count(renderThread), 1u);

    const auto start = std::chrono::steady_clock::now();
    view_.reset();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::printf("freeing a rendering view took %lld ms\n", static_cast<long long>(took.count()));
    EXPECT_LT(took, 30s) << "not a timing check: a free that takes this long hangs";

    EXPECT_EQ(ProcessThreadIds().count(renderThread), 0u) << "the render thread outlived its view";
    const std::uint64_t presents = factory_.Presents();
    // Threads the platform ends on its own (the device's) may take a moment to go.
    EXPECT_TRUE(PumpUntil([&] { return ProcessThreadIds().size() <= before.size(); }, 20s))
        << ProcessThreadIds().size() << " threads, " << before.size() << " before";
    EXPECT_EQ(factory_.Presents(), presents);
}

} // namespace
} // namespace ondavix::test
