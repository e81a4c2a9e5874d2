// The renderer on a real window: what it creates for each sample count, how it fails, and the
// matrices it starts with.
#include <gtest/gtest.h>

#include <windows.h>
#include <d3d11.h>
#include <wrl/client.h>

#include <string>

#include "TestWindow.h"
#include "d3d/TavRenderer.h"
#include "library/OndavixError.h"

namespace ondavix {
namespace {

using Microsoft::WRL::ComPtr;
using test::TestWindow;

struct SampleCountCase {
    UINT aaLevel;
    D3D11_DSV_DIMENSION depthViewDimension;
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

    D3D11_TEXTURE2D_DESC depth{};
    renderer.DepthStencilBuffer()->GetDesc(&depth);
    EXPECT_EQ(depth.Width, 320u);
    EXPECT_EQ(depth.Height, 200u);
    EXPECT_EQ(depth.Format, DXGI_FORMAT_D24_UNORM_S8_UINT);
    EXPECT_EQ(depth.SampleDesc.Count, c.aaLevel);
    EXPECT_EQ(depth.SampleDesc.Quality, 0u);

    D3D11_DEPTH_STENCIL_VIEW_DESC depthView{};
    renderer.DepthStencilView()->GetDesc(&depthView);
    EXPECT_EQ(depthView.ViewDimension, c.depthViewDimension);

    // Bound on the context as created: targets, depth state with depth testing off, viewport.
    ComPtr<ID3D11RenderTargetView> boundTarget;
    ComPtr<ID3D11DepthStencilView> boundDepthView;
    renderer.DeviceContext()->OMGetRenderTargets(1, &boundTarget, &boundDepthView);
    EXPECT_EQ(boundTarget.Get(), renderer.RenderTargetView());
    EXPECT_EQ(boundDepthView.Get(), renderer.DepthStencilView());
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

// The states bound at creation, member by member, with the raw values of the platform's enums.
TEST_P(RendererSampleCount, BindsItsDepthStencilAndRasterizerStatesFieldByField)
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
    EXPECT_EQ(d.DepthEnable, FALSE);
    // With depth testing off the runtime hands back its own canonical write mask (all) for the
    // zero mask given: only the function is kept as given.
    EXPECT_EQ(static_cast<int>(d.DepthFunc), 2); // less
    EXPECT_EQ(d.StencilEnable, TRUE);
    EXPECT_EQ(d.StencilReadMask, 0xFF);
    EXPECT_EQ(d.StencilWriteMask, 0xFF);
    EXPECT_EQ(static_cast<int>(d.FrontFace.StencilFailOp), 1);      // keep
    EXPECT_EQ(static_cast<int>(d.FrontFace.StencilDepthFailOp), 7); // increment
    EXPECT_EQ(static_cast<int>(d.FrontFace.StencilPassOp), 1);
    EXPECT_EQ(static_cast<int>(d.FrontFace.StencilFunc), 8);        // always
    EXPECT_EQ(static_cast<int>(d.BackFace.StencilFailOp), 1);
    EXPECT_EQ(static_cast<int>(d.BackFace.StencilDepthFailOp), 8);  // decrement
    EXPECT_EQ(static_cast<int>(d.BackFace.StencilPassOp), 1);
    EXPECT_EQ(static_cast<int>(d.BackFace.StencilFunc), 8);
    EXPECT_EQ(stencilRef, 1u);

    ComPtr<ID3D11RasterizerState> rasterizerState;
    renderer.DeviceContext()->RSGetState(&rasterizerState);
    ASSERT_NE(rasterizerState, nullptr);
    D3D11_RASTERIZER_DESC r{};
    rasterizerState->GetDesc(&r);
    EXPECT_EQ(static_cast<int>(r.FillMode), 3); // solid
    EXPECT_EQ(static_cast<int>(r.CullMode), 3); // back
    EXPECT_EQ(r.FrontCounterClockwise, FALSE);
    EXPECT_EQ(r.DepthBias, 0);
    EXPECT_EQ(r.DepthBiasClamp, 0.0f);
    EXPECT_EQ(r.SlopeScaledDepthBias, 0.0f);
    EXPECT_EQ(r.DepthClipEnable, TRUE);
    EXPECT_EQ(r.ScissorEnable, FALSE);
    EXPECT_EQ(r.MultisampleEnable, FALSE);
    EXPECT_EQ(r.AntialiasedLineEnable, TRUE);
}

INSTANTIATE_TEST_SUITE_P(AALevels, RendererSampleCount,
                         ::testing::Values(SampleCountCase{1, D3D11_DSV_DIMENSION_TEXTURE2D},
                                           SampleCountCase{4, D3D11_DSV_DIMENSION_TEXTURE2DMS}));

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
