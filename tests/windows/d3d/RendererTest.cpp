// The renderer on a real window: what it creates for each sample count, how it fails, and the
// matrices it starts with.
#include <gtest/gtest.h>

#include <windows.h>
#include <d3d11.h>
#include <wrl/client.h>

#include <string>
#include <tuple>

#include "TestWindow.h"
#include "d3d/TavRenderer.h"
#include "base/OndavixError.h"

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

struct FailureCase {
    const char* name;
    int width;
    int height;
    UINT aaLevel;
    bool withWindow = true;
};

class RendererFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(RendererFailure, RaisesTheFixedMessage)
{
    const FailureCase& c = GetParam();
    TestWindow window(320, 200);
    try {
        TDXRenderer renderer(c.withWindow ? window.Handle() : nullptr, c.width, c.height, c.aaLevel);
        FAIL() << "renderer was created";
    } catch (const OndavixError& error) {
        EXPECT_STREQ(error.what(), "Failed to initialize Direct3D 11!");
    }
}

INSTANTIATE_TEST_SUITE_P(BadArguments, RendererFailure,
                         ::testing::Values(FailureCase{"AALevel0", 320, 200, 0},
                                           FailureCase{"UnsupportedSampleCount", 320, 200, 64},
                                           FailureCase{"ZeroWidth", 0, 200, 4},
                                           FailureCase{"ZeroHeight", 320, 0, 1},
                                           FailureCase{"NegativeWidth", -320, 200, 1},
                                           FailureCase{"NoWindow", 320, 200, 1, false}),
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
