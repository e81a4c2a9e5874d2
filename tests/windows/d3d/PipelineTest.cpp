// The whole pipeline, checked in pixels: geometry drawn into the renderer's target lands where
// the transforms say. Expected positions are worked out here from the scene's numbers, not from
// the matrices the code builds.
#include <gtest/gtest.h>

#include <windows.h>
#include <d3d11.h>
#include <wrl/client.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "RenderTargetReadback.h"
#include "TestWindow.h"
#include "d3d/D3DRendererBackend.h"
#include "d3d/TavRenderer.h"
#include "scene/ArgbColor.h"
#include "scene/FrameTransforms.h"
#include "scene/GridMesh.h"
#include "scene/MatrixMath.h"

namespace ondavix {
namespace {

using Microsoft::WRL::ComPtr;
using test::PixelImage;
using test::ReadBackRenderTarget;
using test::Rgba8;
using test::TestWindow;

constexpr int kWidth = 800;
constexpr int kHeight = 400;
constexpr TFourSingleArray kOpaqueBlack{0.0f, 0.0f, 0.0f, 1.0f};

bool IsBackground(const Rgba8& pixel)
{
    return pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0;
}

// Screen position of a normalised device coordinate in a kWidth x kHeight viewport.
double ScreenX(double ndcX) { return (ndcX + 1.0) / 2.0 * kWidth; }
double ScreenY(double ndcY) { return (1.0 - ndcY) / 2.0 * kHeight; }

ComPtr<ID3D11Buffer> MakeVertexBuffer(ID3D11Device* device, const std::vector<TColorVertex>& vertices)
{
    D3D11_BUFFER_DESC desc{};
    desc.ByteWidth = static_cast<UINT>(vertices.size() * sizeof(TColorVertex));
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_VERTEX_BUFFER;
    D3D11_SUBRESOURCE_DATA data{vertices.data(), 0, 0};
    ComPtr<ID3D11Buffer> buffer;
    EXPECT_HRESULT_SUCCEEDED(device->CreateBuffer(&desc, &data, &buffer));
    return buffer;
}

class PipelineAtSampleCount : public ::testing::TestWithParam<UINT> {
protected:
    TestWindow window_{kWidth, kHeight};
};

// With the renderer's initial matrices the origin reaches clip position (0, 0, 2.020202, 3): the
// centre of the viewport at depth 0.6734007. A square from the origin to (0.5, 0.5, 0) has one
// corner exactly on the centre, so its covered pixels start at column 400 and end above row 200
// at any sample count; its far corner lands at x = 0.5 * 1.2071068 / 3, y = 0.5 * 2.4142135 / 3.
TEST_P(PipelineAtSampleCount, OriginLandsAtItsClipPositionWithTheInitialMatrices)
{
    TDXRenderer renderer(window_.Handle(), kWidth, kHeight, GetParam());
    ID3D11DeviceContext* context = renderer.DeviceContext();
    const float r = 1.0f, g = 0.5f, b = 0.25f, a = 1.0f;
    const std::vector<TColorVertex> square{
        {0, 0, 0, r, g, b, a}, {0, 0.5f, 0, r, g, b, a}, {0.5f, 0.5f, 0, r, g, b, a},
        {0, 0, 0, r, g, b, a}, {0.5f, 0.5f, 0, r, g, b, a}, {0.5f, 0, 0, r, g, b, a},
    };
    ComPtr<ID3D11Buffer> buffer = MakeVertexBuffer(renderer.Device(), square);
    ID3D11Buffer* buffers[] = {buffer.Get()};
    const UINT stride = sizeof(TColorVertex), offset = 0;

    auto drawSquare = [&] {
        context->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
        context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        context->Draw(6, 0);
    };
    ASSERT_EQ(renderer.Clear(kOpaqueBlack), S_OK);
    drawSquare();
    const PixelImage image = ReadBackRenderTarget(context);

    const int right = static_cast<int>(std::floor(ScreenX(0.5 * 1.2071068 / 3.0)));  // 480.47
    const int top = static_cast<int>(std::floor(ScreenY(0.5 * 2.4142135 / 3.0)));    // 119.53
    ASSERT_EQ(right, 480);
    ASSERT_EQ(top, 119);
    // The corner on the origin, exact at any sample count.
    EXPECT_EQ(image.At(400, 199), (Rgba8{255, 128, 64, 255}));
    EXPECT_TRUE(IsBackground(image.At(399, 199)));
    EXPECT_TRUE(IsBackground(image.At(400, 200)));
    // The far corner, away from the partly covered edge pixels.
    EXPECT_EQ(image.At(right - 2, top + 2), (Rgba8{255, 128, 64, 255}));
    EXPECT_TRUE(IsBackground(image.At(right + 2, top + 2)));
    EXPECT_TRUE(IsBackground(image.At(right - 2, top - 2)));
    if (GetParam() == 1) {
        EXPECT_FALSE(IsBackground(image.At(right - 1, top + 1)));
        EXPECT_TRUE(IsBackground(image.At(right, top + 1)));
        EXPECT_TRUE(IsBackground(image.At(right - 1, top)));
    }

    // Depth after division by w: hidden behind 0.6730, visible in front of 0.6738. The renderer
    // keeps no depth buffer (it tests no depth), so the test binds one of its own.
    D3D11_TEXTURE2D_DESC depthDesc{};
    depthDesc.Width = kWidth;
    depthDesc.Height = kHeight;
    depthDesc.MipLevels = 1;
    depthDesc.ArraySize = 1;
    depthDesc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
    depthDesc.SampleDesc.Count = GetParam();
    depthDesc.Usage = D3D11_USAGE_DEFAULT;
    depthDesc.BindFlags = D3D11_BIND_DEPTH_STENCIL;
    ComPtr<ID3D11Texture2D> depthBuffer;
    ASSERT_HRESULT_SUCCEEDED(renderer.Device()->CreateTexture2D(&depthDesc, nullptr, &depthBuffer));
    ComPtr<ID3D11DepthStencilView> depthView;
    ASSERT_HRESULT_SUCCEEDED(renderer.Device()->CreateDepthStencilView(depthBuffer.Get(), nullptr, &depthView));
    ID3D11RenderTargetView* targets[] = {renderer.RenderTargetView()};
    context->OMSetRenderTargets(1, targets, depthView.Get());
    D3D11_DEPTH_STENCIL_DESC depthTest{};
    depthTest.DepthEnable = TRUE;
    depthTest.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ZERO;
    depthTest.DepthFunc = D3D11_COMPARISON_LESS;
    ComPtr<ID3D11DepthStencilState> depthState;
    ASSERT_HRESULT_SUCCEEDED(renderer.Device()->CreateDepthStencilState(&depthTest, &depthState));
    context->OMSetDepthStencilState(depthState.Get(), 0);
    for (const auto& [clearDepth, visible] : {std::pair{0.6730f, false}, std::pair{0.6738f, true}}) {
        SCOPED_TRACE(::testing::Message() << "depth cleared to " << clearDepth);
        ASSERT_EQ(renderer.Clear(kOpaqueBlack), S_OK);
        context->ClearDepthStencilView(depthView.Get(), D3D11_CLEAR_DEPTH, clearDepth, 0);
        drawSquare();
        EXPECT_EQ(!IsBackground(ReadBackRenderTarget(context).At(420, 180)), visible);
    }
    EXPECT_EQ(renderer.Present(), S_OK);
}

// Columns or rows on a scan line that are not background.
std::set<int> LitColumns(const PixelImage& image, int row)
{
    std::set<int> lit;
    for (int x = 0; x < static_cast<int>(image.width); ++x) {
        if (!IsBackground(image.At(x, row))) {
            lit.insert(x);
        }
    }
    return lit;
}

std::set<int> LitRows(const PixelImage& image, int column)
{
    std::set<int> lit;
    for (int y = 0; y < static_cast<int>(image.height); ++y) {
        if (!IsBackground(image.At(column, y))) {
            lit.insert(y);
        }
    }
    return lit;
}

// Every predicted line position has a lit pixel next to it, and every lit pixel belongs to one.
void ExpectLinesAt(const std::set<int>& lit, const std::vector<double>& predicted)
{
    for (double position : predicted) {
        const int nearest = static_cast<int>(std::floor(position));
        EXPECT_TRUE(lit.count(nearest) || lit.count(nearest - 1) || lit.count(nearest + 1))
            << "no line near " << position;
    }
    for (int pixel : lit) {
        bool explained = false;
        for (double position : predicted) {
            explained = explained || std::abs(pixel + 0.5 - position) <= 1.6;
        }
        EXPECT_TRUE(explained) << "unexpected line at " << pixel;
    }
}

// The grid with its own matrices: world scale (0.006394, 11.3), camera at (5.99712, 5.6, -15),
// projection cot(pi/8) = 2.4142134 with aspect 1, so a grid point (x, y) lands at
// ndc ((x * 0.006394 - 5.99712) * 2.4142134 / 15, (y * 11.3 - 5.6) * 2.4142134 / 15).
TEST_P(PipelineAtSampleCount, GridLinesLandWhereTheGridTransformsPutThem)
{
    auto renderer = CreateD3DRendererFactory()->Create(window_.Handle(), kWidth, kHeight, GetParam());
    const auto vertices = PlainGridVertices();
    VertexBufferRef grid = renderer->CreateStaticVertexBuffer(vertices);
    ASSERT_NE(grid, nullptr);

    ASSERT_EQ(renderer->Clear(kOpaqueBlack), S_OK);
    ASSERT_EQ(renderer->SetMatrices(GridWorldMatrix(), SceneViewMatrix(SpectrumCameraX(1.0, 0.0)),
                                    SceneProjectionMatrix()),
              S_OK);
    renderer->Draw(grid.get(), Topology::LineList, 26, 0);
    const PixelImage image = ReadBackRenderTarget(static_cast<ID3D11DeviceContext*>(renderer->DeviceContext()));
    EXPECT_EQ(renderer->Present(), S_OK);

    // The lines of the vertices drawn (the grid's numbers are the grid mesh test's): the vertical
    // lines' x from vertices 12, 14, .., 24, the horizontal lines' y from vertices 0, 2, .., 10.
    const double scale = 2.4142134 / 15.0;
    std::vector<double> columns;
    for (std::size_t v = 12; v < vertices.size(); v += 2) {
        columns.push_back(ScreenX((vertices[v].x * 0.006394 - 5.99712) * scale));
    }
    std::vector<double> rows;
    for (std::size_t v = 0; v < 12; v += 2) {
        rows.push_back(ScreenY((vertices[v].y * 11.3 - 5.6) * scale));
    }
    // Between the level lines at y = 0.3220339 (row 263) and 0.5555556 (row 178), and between the
    // frequency lines at columns 593 and 787.
    {
        SCOPED_TRACE("scan row 220");
        ExpectLinesAt(LitColumns(image, 220), columns);
    }
    {
        SCOPED_TRACE("scan column 700");
        ExpectLinesAt(LitRows(image, 700), rows);
    }
    // The plain grid's dark grey (0.12 of full scale) on a line pixel away from the crossings.
    if (GetParam() == 1) {
        bool greyFound = false;
        for (int x = 690; x <= 710 && !greyFound; ++x) {
            for (int y : LitRows(image, x)) {
                // Antialiased lines carry their coverage in alpha; the colour itself is unchanged.
                const Rgba8& pixel = image.At(x, y);
                greyFound = greyFound || (pixel[0] == 31 && pixel[1] == 31 && pixel[2] == 31);
            }
        }
        EXPECT_TRUE(greyFound);
    }
}

INSTANTIATE_TEST_SUITE_P(AALevels, PipelineAtSampleCount, ::testing::Values(1u, 4u));

struct ClearCase {
    std::uint32_t argb;
    Rgba8 expected;
};

class ClearColor : public ::testing::TestWithParam<ClearCase> {
protected:
    static void SetUpTestSuite()
    {
        window_ = std::make_unique<TestWindow>(64, 64);
        renderer_ = CreateD3DRendererFactory()->Create(window_->Handle(), 64, 64, 4);
    }

    static void TearDownTestSuite()
    {
        renderer_.reset();
        window_.reset();
    }

    static inline std::unique_ptr<TestWindow> window_;
    static inline std::unique_ptr<IRenderer> renderer_;
};

TEST_P(ClearColor, ArgbBecomesTheTargetColour)
{
    IRenderer* renderer = renderer_.get();
    ASSERT_EQ(renderer->Clear(ArgbToFloats(GetParam().argb)), S_OK);
    const PixelImage image = ReadBackRenderTarget(static_cast<ID3D11DeviceContext*>(renderer->DeviceContext()));
    EXPECT_EQ(image.At(0, 0), GetParam().expected);
    EXPECT_EQ(image.At(63, 63), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Colors, ClearColor,
                         ::testing::Values(ClearCase{0xFF000000u, {0, 0, 0, 255}},
                                           ClearCase{0x80FF8000u, {255, 128, 0, 128}},
                                           ClearCase{0x00000000u, {0, 0, 0, 0}},
                                           ClearCase{0x33336699u, {0x33, 0x66, 0x99, 0x33}}));

} // namespace
} // namespace ondavix
