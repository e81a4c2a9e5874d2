// The view's drawing seam on Direct3D: buffers, their limits, and a line that follows its
// dynamic buffer. With all three matrices the identity a vertex reaches the clip stage as
// (x, y, z, 1) with its colour.
#include <gtest/gtest.h>

#include <windows.h>
#include <d3d11.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "RenderTargetReadback.h"
#include "ResultCodeText.h"
#include "TestWindow.h"
#include "d3d/D3DRendererBackend.h"
#include "base/OndavixError.h"
#include "scene/MatrixMath.h"

namespace ondavix {
namespace {

using test::PixelImage;
using test::ReadBackRenderTarget;
using test::Rgba8;

constexpr int kSize = 200;

// The ndc y of the centres of pixel row `row` in a kSize-high viewport.
float RowCentre(int row) { return 1.0f - (row + 0.5f) * 2.0f / kSize; }

// One renderer for the suite: creating a device is the slow part under Wine.
class D3DBackend : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        window_ = std::make_unique<test::TestWindow>(kSize, kSize);
        renderer_ = CreateD3DRendererFactory()->Create(window_->Handle(), kSize, kSize, 1);
    }

    static void TearDownTestSuite()
    {
        renderer_.reset();
        window_.reset();
    }

    void SetUp() override
    {
        ASSERT_NE(renderer_->Device(), nullptr);
        ASSERT_NE(renderer_->DeviceContext(), nullptr);
        ASSERT_EQ(renderer_->SetMatrices(IdentityMatrix(), IdentityMatrix(), IdentityMatrix()), S_OK);
    }

    // `marker`, when given, is drawn last as a line list of two vertices.
    PixelImage Frame(IVertexBuffer* buffer, Topology topology, std::uint32_t count, std::uint32_t start,
                     IVertexBuffer* marker = nullptr)
    {
        EXPECT_EQ(renderer_->Clear(TFourSingleArray{0, 0, 0, 1}), S_OK);
        renderer_->Draw(buffer, topology, count, start);
        if (marker != nullptr) renderer_->Draw(marker, Topology::LineList, 2, 0);
        PixelImage image = ReadBackRenderTarget(static_cast<ID3D11DeviceContext*>(renderer_->DeviceContext()));
        EXPECT_EQ(renderer_->Present(), S_OK);
        return image;
    }

    // A line drawn along the centres of `row`: antialiased lines may also touch a neighbour row.
    static void ExpectLineRows(const std::set<int>& lit, std::initializer_list<int> rows)
    {
        std::set<int> allowed;
        for (int row : rows) {
            EXPECT_TRUE(lit.count(row)) << "no line on row " << row;
            allowed.insert({row - 1, row, row + 1});
        }
        for (int row : lit) {
            EXPECT_TRUE(allowed.count(row)) << "unexpected line on row " << row;
        }
    }

    // Rows of column kSize / 2 that are not background.
    static std::set<int> LitRowsAtCentre(const PixelImage& image)
    {
        std::set<int> rows;
        for (int y = 0; y < kSize; ++y) {
            const Rgba8& pixel = image.At(kSize / 2, y);
            if (pixel[0] != 0 || pixel[1] != 0 || pixel[2] != 0) {
                rows.insert(y);
            }
        }
        return rows;
    }

    // Rows with any pixel that is not background.
    static std::set<int> LitRows(const PixelImage& image)
    {
        std::set<int> rows;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const Rgba8& pixel = image.At(x, y);
                if (pixel[0] != 0 || pixel[1] != 0 || pixel[2] != 0) {
                    rows.insert(y);
                    break;
                }
            }
        }
        return rows;
    }

    static std::array<TColorVertex, 2> HorizontalLine(int row, float r, float g, float b)
    {
        const float y = RowCentre(row);
        return {TColorVertex{-0.9f, y, 0.5f, r, g, b, 1.0f}, TColorVertex{0.9f, y, 0.5f, r, g, b, 1.0f}};
    }

    static inline std::unique_ptr<test::TestWindow> window_;
    static inline std::unique_ptr<IRenderer> renderer_;
};

TEST_F(D3DBackend, DynamicBufferRedrawsWhatWasLastWritten)
{
    const auto first = HorizontalLine(50, 1.0f, 0.5f, 0.0f);
    VertexBufferRef line = renderer_->CreateDynamicVertexBuffer(first);
    ASSERT_NE(line, nullptr);

    PixelImage image = Frame(line.get(), Topology::LineStrip, 2, 0);
    ExpectLineRows(LitRowsAtCentre(image), {50});
    EXPECT_EQ(image.At(kSize / 2, 50), (Rgba8{255, 128, 0, 255}));

    const auto second = HorizontalLine(150, 0.0f, 0.0f, 1.0f);
    ASSERT_TRUE(renderer_->WriteDynamicVertexBuffer(*line, second));
    image = Frame(line.get(), Topology::LineStrip, 2, 0);
    ExpectLineRows(LitRowsAtCentre(image), {150});
    EXPECT_EQ(image.At(kSize / 2, 150), (Rgba8{0, 0, 255, 255}));
}

// A line built straight into the mapped buffer is what the next frame draws; a fill that throws
// leaves the buffer unmapped, so the next one can still be mapped and drawn.
TEST_F(D3DBackend, DynamicBufferFilledInPlaceRedrawsWhatWasWritten)
{
    VertexBufferRef line = renderer_->CreateDynamicVertexBuffer(HorizontalLine(50, 1.0f, 0.5f, 0.0f));
    ASSERT_NE(line, nullptr);
    const auto fillWith = [](const std::array<TColorVertex, 2>& vertices) {
        return [&vertices](std::span<TColorVertex> mapped) {
            ASSERT_EQ(mapped.size(), vertices.size());
            std::copy(vertices.begin(), vertices.end(), mapped.begin());
        };
    };

    const auto second = HorizontalLine(150, 0.0f, 0.0f, 1.0f);
    ASSERT_TRUE(renderer_->FillDynamicVertexBuffer(*line, second.size(), fillWith(second)));
    PixelImage image = Frame(line.get(), Topology::LineStrip, 2, 0);
    ExpectLineRows(LitRowsAtCentre(image), {150});
    EXPECT_EQ(image.At(kSize / 2, 150), (Rgba8{0, 0, 255, 255}));

    EXPECT_THROW(renderer_->FillDynamicVertexBuffer(*line, 2, [](std::span<TColorVertex>) { throw std::runtime_error("fill"); }),
                 std::runtime_error);
    const auto third = HorizontalLine(100, 0.0f, 1.0f, 0.0f);
    ASSERT_TRUE(renderer_->FillDynamicVertexBuffer(*line, third.size(), fillWith(third)));
    image = Frame(line.get(), Topology::LineStrip, 2, 0);
    ExpectLineRows(LitRowsAtCentre(image), {100});

    bool called = false;
    EXPECT_FALSE(renderer_->FillDynamicVertexBuffer(*line, 3, [&called](std::span<TColorVertex>) { called = true; }))
        << "more than the buffer holds";
    VertexBufferRef fixed = renderer_->CreateStaticVertexBuffer(third);
    ASSERT_NE(fixed, nullptr);
    EXPECT_FALSE(renderer_->FillDynamicVertexBuffer(*fixed, 2, [&called](std::span<TColorVertex>) { called = true; }))
        << "a static buffer is not writable";
    EXPECT_FALSE(called) << "fill was handed a buffer it could not have";
}

TEST_F(D3DBackend, StaticBufferDrawsAsALineList)
{
    std::vector<TColorVertex> segments;
    for (int row : {20, 120}) {
        const auto line = HorizontalLine(row, 0.0f, 1.0f, 0.0f);
        segments.insert(segments.end(), line.begin(), line.end());
    }
    VertexBufferRef buffer = renderer_->CreateStaticVertexBuffer(segments);
    ASSERT_NE(buffer, nullptr);
    ExpectLineRows(LitRowsAtCentre(Frame(buffer.get(), Topology::LineList, 4, 0)), {20, 120});
    // The first vertex given to Draw is where the list starts.
    ExpectLineRows(LitRowsAtCentre(Frame(buffer.get(), Topology::LineList, 2, 2)), {120});
}

TEST_F(D3DBackend, DrawStaysInsideTheBuffer)
{
    // Vertices fetched beyond the end would read as zeros: a line from the end of the segment to
    // the centre of the picture.
    const auto line = HorizontalLine(30, 1.0f, 1.0f, 1.0f);
    VertexBufferRef buffer = renderer_->CreateStaticVertexBuffer(line);
    ASSERT_NE(buffer, nullptr);
    ExpectLineRows(LitRows(Frame(buffer.get(), Topology::LineStrip, 5, 0)), {30});
    // A frame that draws nothing after its clear reads back stale under Wine's Vulkan renderer
    // (it defers the clear, and the copy to the staging texture does not apply it): a marker line
    // drawn last makes the frame's clear real, and anything beyond it shows.
    const auto markerLine = HorizontalLine(190, 1.0f, 1.0f, 1.0f);
    VertexBufferRef marker = renderer_->CreateStaticVertexBuffer(markerLine);
    ASSERT_NE(marker, nullptr);
    ExpectLineRows(LitRows(Frame(buffer.get(), Topology::LineStrip, 2, 7, marker.get())), {190});
    ExpectLineRows(LitRows(Frame(nullptr, Topology::LineStrip, 2, 0, marker.get())), {190});
}

TEST_F(D3DBackend, BufferLimits)
{
    const auto two = HorizontalLine(10, 1.0f, 1.0f, 1.0f);
    const std::array<TColorVertex, 3> three{two[0], two[1], two[0]};

    EXPECT_EQ(renderer_->CreateStaticVertexBuffer({}), nullptr);
    EXPECT_EQ(renderer_->CreateDynamicVertexBuffer({}), nullptr);

    VertexBufferRef dynamic = renderer_->CreateDynamicVertexBuffer(two);
    ASSERT_NE(dynamic, nullptr);
    EXPECT_FALSE(renderer_->WriteDynamicVertexBuffer(*dynamic, three)) << "more than the buffer holds";
    EXPECT_TRUE(renderer_->WriteDynamicVertexBuffer(*dynamic, std::span(two).first(1)));

    VertexBufferRef fixed = renderer_->CreateStaticVertexBuffer(two);
    ASSERT_NE(fixed, nullptr);
    EXPECT_FALSE(renderer_->WriteDynamicVertexBuffer(*fixed, two)) << "a static buffer is not writable";
}

// What the view catches: the renderer's message and the code of the step that failed, a sample
// count of 0 or a size of 0 being invalid arguments.
TEST(D3DBackendFactory, FailureRaisesTheRendererMessageWithItsCode)
{
    struct Case {
        const char* name;
        int width;
        int height;
        std::uint32_t aaLevel;
    };
    const Case cases[] = {{"sample count 0", 64, 64, 0}, {"width 0", 0, 64, 1}};
    test::TestWindow window(64, 64);
    const auto factory = CreateD3DRendererFactory();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            factory->Create(window.Handle(), c.width, c.height, c.aaLevel);
            ADD_FAILURE() << "renderer was created";
        } catch (const OndavixError& error) {
            EXPECT_STREQ(error.what(), "Failed to initialize Direct3D 11!");
            EXPECT_EQ(test::ResultCodeText(error.ResultCode()), test::ResultCodeText(E_INVALIDARG));
        }
    }
}

} // namespace
} // namespace ondavix
