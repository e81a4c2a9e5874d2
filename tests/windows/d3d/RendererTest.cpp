// The renderer on a real window: what it creates for each sample count, how it fails, and the
// matrices it starts with.
#include <gtest/gtest.h>

#include <windows.h>
#include <d3d11.h>
#include <dxgi.h>
#include <wrl/client.h>

#include <memory>
#include <ostream>
#include <string>
#include <tuple>

#include "ResultCodeText.h"
#include "TestWindow.h"
#include "base/OndavixError.h"
#include "d3d/SharedDevice.h"
#include "d3d/TavRenderer.h"

namespace ondavix {
namespace {

using Microsoft::WRL::ComPtr;
using test::TestWindow;

struct SampleCountCase {
    UINT aaLevel;
};

class RendererSampleCount : public ::testing::TestWithParam<SampleCountCase> {};

TEST_P(RendererSampleCount, CreatesTargetsWithTheRequestedSampleCount)
{
    const SampleCountCase& c = GetParam();
    TestWindow window(320, 200);
    TDXRenderer renderer(window.Handle(), 320, 200, c.aaLevel);

    EXPECT_TRUE(renderer.Ready());
    EXPECT_EQ(renderer.FeatureLevel(), D3D_FEATURE_LEVEL_11_0);
    ASSERT_NE(renderer.Device(), nullptr);
    ASSERT_NE(renderer.DeviceContext(), nullptr);
    ASSERT_NE(renderer.Shader(), nullptr);

    ComPtr<ID3D11Texture2D> backBuffer;
    ASSERT_HRESULT_SUCCEEDED(renderer.SwapChain()->GetBuffer(0, IID_PPV_ARGS(&backBuffer)));
    D3D11_TEXTURE2D_DESC back{};
    backBuffer->GetDesc(&back);
    EXPECT_EQ(back.Width, 320u);
    EXPECT_EQ(back.Height, 200u);
    EXPECT_EQ(back.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(back.SampleDesc.Count, c.aaLevel);
    EXPECT_EQ(back.SampleDesc.Quality, 0u);

    // Bound on the context as created: the target without a depth buffer (nothing is depth tested,
    // and one would cost as much memory as the back buffer), depth state with depth testing off,
    // viewport.
    ComPtr<ID3D11RenderTargetView> boundTarget;
    ComPtr<ID3D11DepthStencilView> boundDepthView;
    renderer.DeviceContext()->OMGetRenderTargets(1, &boundTarget, &boundDepthView);
    EXPECT_EQ(boundTarget.Get(), renderer.RenderTargetView());
    EXPECT_EQ(boundDepthView.Get(), nullptr);
    ComPtr<ID3D11DepthStencilState> boundDepthState;
    UINT stencilRef = 0;
    renderer.DeviceContext()->OMGetDepthStencilState(&boundDepthState, &stencilRef);
    ASSERT_NE(boundDepthState, nullptr);
    D3D11_DEPTH_STENCIL_DESC depthState{};
    boundDepthState->GetDesc(&depthState);
    EXPECT_FALSE(depthState.DepthEnable);
    EXPECT_EQ(stencilRef, 1u);
    UINT viewportCount = 1;
    D3D11_VIEWPORT viewport{};
    renderer.DeviceContext()->RSGetViewports(&viewportCount, &viewport);
    ASSERT_EQ(viewportCount, 1u);
    EXPECT_EQ(viewport.Width, 320.0f);
    EXPECT_EQ(viewport.Height, 200.0f);
    EXPECT_EQ(viewport.MinDepth, 0.0f);
    EXPECT_EQ(viewport.MaxDepth, 1.0f);

    EXPECT_EQ(renderer.Clear(TFourSingleArray{0.0f, 0.0f, 0.0f, 1.0f}), S_OK);
    EXPECT_EQ(renderer.Present(), S_OK);
}

// The states bound at creation, with the raw values of the platform's enums. Each row that shows in
// the picture stands on its own: no depth test (the grid behind and the line in front both show,
// whatever their order), solid fill, depth clipping on, no scissor (nothing cut away), no
// multisample rasterisation but antialiased lines (the lines' coverage). The rest shows in no frame
// (no stencil test, a depth function no test uses, lines are never culled, no depth bias without a
// depth test): one row, the states as created.
TEST_P(RendererSampleCount, BindsItsDepthStencilAndRasterizerStates)
{
    TestWindow window(320, 200);
    TDXRenderer renderer(window.Handle(), 320, 200, GetParam().aaLevel);
    ASSERT_TRUE(renderer.Ready());

    ComPtr<ID3D11DepthStencilState> depthState;
    UINT stencilRef = 0;
    renderer.DeviceContext()->OMGetDepthStencilState(&depthState, &stencilRef);
    ASSERT_NE(depthState, nullptr);
    D3D11_DEPTH_STENCIL_DESC d{};
    depthState->GetDesc(&d);
    ComPtr<ID3D11RasterizerState> rasterizerState;
    renderer.DeviceContext()->RSGetState(&rasterizerState);
    ASSERT_NE(rasterizerState, nullptr);
    D3D11_RASTERIZER_DESC r{};
    rasterizerState->GetDesc(&r);

    struct Row {
        const char* what;
        long long got;
        long long expected;
    };
    const Row rows[] = {
        {"depth test", d.DepthEnable, FALSE},
        {"fill mode (3: solid)", r.FillMode, 3},
        {"depth clipping", r.DepthClipEnable, TRUE},
        {"scissor", r.ScissorEnable, FALSE},
        {"multisample rasterisation", r.MultisampleEnable, FALSE},
        {"antialiased lines", r.AntialiasedLineEnable, TRUE},
    };
    for (const Row& row : rows) EXPECT_EQ(row.got, row.expected) << row.what;

    // As created, unseen: depth function less (2); stencil on with masks 0xFF, front keep (1),
    // increment (7) on depth failure, keep, always (8); back keep, decrement (8), keep, always;
    // reference 1; cull back (3), clockwise front faces, no depth bias. (With depth testing off the
    // runtime hands back its own write mask for the zero given, so the mask is not listed.)
    const auto unseen = std::make_tuple(
        static_cast<int>(d.DepthFunc), d.StencilEnable, d.StencilReadMask, d.StencilWriteMask,
        static_cast<int>(d.FrontFace.StencilFailOp), static_cast<int>(d.FrontFace.StencilDepthFailOp),
        static_cast<int>(d.FrontFace.StencilPassOp), static_cast<int>(d.FrontFace.StencilFunc),
        static_cast<int>(d.BackFace.StencilFailOp), static_cast<int>(d.BackFace.StencilDepthFailOp),
        static_cast<int>(d.BackFace.StencilPassOp), static_cast<int>(d.BackFace.StencilFunc), stencilRef,
        static_cast<int>(r.CullMode), r.FrontCounterClockwise, r.DepthBias, r.DepthBiasClamp, r.SlopeScaledDepthBias);
    const auto created = std::make_tuple(2, TRUE, UINT8{0xFF}, UINT8{0xFF}, 1, 7, 1, 8, 1, 8, 1, 8, 1u, 3, FALSE, 0,
                                         0.0f, 0.0f);
    EXPECT_EQ(unseen, created) << "the states no frame shows";
}

INSTANTIATE_TEST_SUITE_P(AALevels, RendererSampleCount,
                         ::testing::Values(SampleCountCase{1}, SampleCountCase{4}));

// How the code a failure carries is known: given; what the swap chain's creation answered; or
// what the device says of the sample count (its own failure, which differs between
// implementations, or E_INVALIDARG when it offers no quality level).
enum class ExpectedCode { Given, SwapChainAnswer, MultisampleAnswer };

HRESULT g_swapChainAnswer = S_OK;

// The factory's own swap chain, its answer noted.
HRESULT NotingCreateSwapChain(IDXGIFactory* factory, IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc,
                              IDXGISwapChain** swapChain)
{
    g_swapChainAnswer = factory->CreateSwapChain(device, desc, swapChain);
    return g_swapChainAnswer;
}

// A factory that cannot make swap chains at the moment (another program holds the output
// exclusively).
HRESULT RefusingCreateSwapChain(IDXGIFactory*, IUnknown*, DXGI_SWAP_CHAIN_DESC*, IDXGISwapChain**)
{
    return DXGI_ERROR_NOT_CURRENTLY_AVAILABLE;
}

struct FailureCase {
    const char* name;
    int width;
    int height;
    UINT aaLevel;
    bool withWindow = true;
    ExpectedCode expected = ExpectedCode::Given;
    HRESULT code = E_INVALIDARG;
    SwapChainCreator createSwapChain = NotingCreateSwapChain;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

HRESULT MultisampleAnswer(SharedDevice& device, UINT aaLevel)
{
    UINT levels = 0;
    const HRESULT hr = device.Device()->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, aaLevel, &levels);
    return FAILED(hr) ? hr : levels == 0 ? E_INVALIDARG : S_OK;
}

class RendererFailure : public ::testing::TestWithParam<FailureCase> {};

// The message is the fixed one whatever failed; the code says what did.
TEST_P(RendererFailure, RaisesTheFixedMessageWithTheFailedStepsCode)
{
    const FailureCase& c = GetParam();
    TestWindow window(320, 200);
    g_swapChainAnswer = S_OK;
    const auto device = std::make_shared<SharedDevice>();
    try {
        TDXRenderer renderer(c.withWindow ? window.Handle() : nullptr, c.width, c.height, c.aaLevel, device,
                             c.createSwapChain);
        FAIL() << "renderer was created";
    } catch (const OndavixError& error) {
        EXPECT_STREQ(error.what(), "Failed to initialize Direct3D 11!");
        if (c.expected == ExpectedCode::SwapChainAnswer) {
            ASSERT_TRUE(FAILED(g_swapChainAnswer)) << "the swap chain was made: " << test::ResultCodeText(g_swapChainAnswer);
            EXPECT_EQ(test::ResultCodeText(error.ResultCode()), test::ResultCodeText(g_swapChainAnswer));
        } else if (c.expected == ExpectedCode::MultisampleAnswer) {
            const HRESULT answer = MultisampleAnswer(*device, c.aaLevel);
            ASSERT_TRUE(FAILED(answer)) << "the device offers " << c.aaLevel << " samples";
            EXPECT_EQ(test::ResultCodeText(error.ResultCode()), test::ResultCodeText(answer));
        } else {
            EXPECT_EQ(test::ResultCodeText(error.ResultCode()), test::ResultCodeText(c.code));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    BadArguments, RendererFailure,
    ::testing::Values(FailureCase{.name = "AALevel0", .width = 320, .height = 200, .aaLevel = 0},
                      FailureCase{.name = "UnsupportedSampleCount", .width = 320, .height = 200, .aaLevel = 64,
                                  .expected = ExpectedCode::MultisampleAnswer},
                      FailureCase{.name = "ZeroWidth", .width = 0, .height = 200, .aaLevel = 4},
                      FailureCase{.name = "ZeroHeight", .width = 320, .height = 0, .aaLevel = 1},
                      FailureCase{.name = "NegativeWidth", .width = -320, .height = 200, .aaLevel = 1},
                      FailureCase{.name = "NoWindow", .width = 320, .height = 200, .aaLevel = 1, .withWindow = false,
                                  .expected = ExpectedCode::SwapChainAnswer},
                      FailureCase{.name = "SwapChainRefused", .width = 320, .height = 200, .aaLevel = 1,
                                  .code = DXGI_ERROR_NOT_CURRENTLY_AVAILABLE,
                                  .createSwapChain = RefusingCreateSwapChain}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

struct ProjectionCase {
    int width;
    int height;
    float m11;
};

class RendererInitialMatrices : public ::testing::TestWithParam<ProjectionCase> {};

TEST_P(RendererInitialMatrices, FollowThePanelShape)
{
    const ProjectionCase& c = GetParam();
    TestWindow window(c.width, c.height);
    TDXRenderer renderer(window.Handle(), c.width, c.height, 1);

    const Matrix4 expectedProjection{{
        {c.m11, 0, 0, 0},
        {0, 2.4142135f, 0, 0},
        {0, 0, 1.010101f, 1},
        {0, 0, -1.010101f, 0},
    }};
    const Matrix4 expectedView{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 3, 1}}};
    const Matrix4 expectedModel{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            SCOPED_TRACE(::testing::Message() << "row " << row << " column " << column);
            EXPECT_FLOAT_EQ(renderer.ProjMatrix().m[row][column], expectedProjection.m[row][column]);
            EXPECT_FLOAT_EQ(renderer.ViewMatrix().m[row][column], expectedView.m[row][column]);
            EXPECT_FLOAT_EQ(renderer.ModelMatrix().m[row][column], expectedModel.m[row][column]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PanelSizes, RendererInitialMatrices,
                         ::testing::Values(ProjectionCase{800, 400, 1.2071068f},
                                           ProjectionCase{400, 400, 2.4142135f}));

} // namespace
} // namespace ondavix
