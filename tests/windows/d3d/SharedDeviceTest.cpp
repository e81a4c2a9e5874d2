// Views of one library share one Direct3D device. Each renderer's pass sets its own target,
// viewport and programs again, so that two views drawing at once from their own threads each
// keep their own picture, and a view that ends leaves the others drawing. A device that cannot
// be made says why.
#include <gtest/gtest.h>

#include <windows.h>
#include <d3d11.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RenderTargetReadback.h"
#include "ResultCodeText.h"
#include "TestWindow.h"
#include "base/OndavixError.h"
#include "d3d/D3D11Binding.h"
#include "d3d/D3DRendererBackend.h"
#include "scene/MatrixMath.h"

namespace ondavix {
namespace {

using test::PixelImage;
using test::ReadBackRenderTarget;
using test::Rgba8;

// A renderer with a picture of its own: a background colour and a horizontal line of another
// colour through the middle row.
struct OwnPicture {
    int width, height;
    std::uint32_t samples;
    TFourSingleArray background;
    Rgba8 backgroundPixel;
    std::array<float, 3> line;
    Rgba8 linePixel;
};

constexpr OwnPicture kRed{64, 48, 1, {1, 0, 0, 1}, {255, 0, 0, 255}, {0, 1, 0}, {0, 255, 0, 255}};
constexpr OwnPicture kBlue{96, 64, 4, {0, 0, 1, 1}, {0, 0, 255, 255}, {1, 1, 0}, {255, 255, 0, 255}};

class Painter {
public:
    Painter(IRendererFactory& factory, const OwnPicture& picture)
        : picture_(picture), window_(picture.width, picture.height),
          renderer_(factory.Create(window_.Handle(), picture.width, picture.height, picture.samples))
    {
        // Through the pixel centres of the middle row; the matrices are the identity.
        const float y = 1.0f - (picture.height / 2 + 0.5f) * 2.0f / picture.height;
        const auto& c = picture.line;
        const std::array<TColorVertex, 2> line{TColorVertex{-1.0f, y, 0.5f, c[0], c[1], c[2], 1.0f},
                                               TColorVertex{1.0f, y, 0.5f, c[0], c[1], c[2], 1.0f}};
        line_ = renderer_->CreateStaticVertexBuffer(line);
    }

    IRenderer& Renderer() const { return *renderer_; }

    // One frame; with `check`, what it drew is read back and compared with the picture. Returns a
    // description of what differs, empty when nothing does.
    std::string Frame(bool check)
    {
        std::string wrong;
        {
            const RenderPass pass(*renderer_);
            renderer_->Clear(picture_.background);
            renderer_->SetMatrices(IdentityMatrix(), IdentityMatrix(), IdentityMatrix());
            renderer_->Draw(line_.get(), Topology::LineStrip, 2, 0);
            if (check) wrong = Compare(ReadBackRenderTarget(static_cast<ID3D11DeviceContext*>(renderer_->DeviceContext())));
        }
        if (FAILED(renderer_->Present())) wrong += " Present failed;";
        return wrong;
    }

private:
    std::string Compare(const PixelImage& image) const
    {
        if (image.width != static_cast<UINT>(picture_.width) || image.height != static_cast<UINT>(picture_.height)) {
            return "another view's target (" + std::to_string(image.width) + "x" + std::to_string(image.height) + ");";
        }
        std::string wrong;
        if (image.At(2, 2) != picture_.backgroundPixel) wrong += " background;";
        if (image.At(picture_.width / 2, picture_.height / 2) != picture_.linePixel) wrong += " line;";
        return wrong;
    }

    OwnPicture picture_;
    test::TestWindow window_;
    std::unique_ptr<IRenderer> renderer_;
    VertexBufferRef line_;
};

TEST(SharedDevice, RenderersOfOneFactoryDrawOnOneDevice)
{
    const auto factory = CreateD3DRendererFactory();
    Painter red(*factory, kRed);
    Painter blue(*factory, kBlue);
    EXPECT_EQ(red.Renderer().Device(), blue.Renderer().Device());
    EXPECT_EQ(red.Renderer().DeviceContext(), blue.Renderer().DeviceContext());

    const auto otherFactory = CreateD3DRendererFactory();
    Painter apart(*otherFactory, kRed);
    EXPECT_NE(apart.Renderer().Device(), red.Renderer().Device());
}

TEST(SharedDevice, ViewsDrawingAtOnceKeepTheirOwnPictures)
{
    const auto factory = CreateD3DRendererFactory();
    auto red = std::make_unique<Painter>(*factory, kRed);
    Painter blue(*factory, kBlue);

    constexpr int kFrames = 150;
    std::atomic<int> wrongFrames{0};
    std::string firstWrong;
    std::atomic_flag noted = ATOMIC_FLAG_INIT;
    const auto paint = [&](Painter& painter, const char* name) {
        for (int frame = 0; frame < kFrames; ++frame) {
            const std::string wrong = painter.Frame(frame % 10 == 0);
            if (!wrong.empty()) {
                ++wrongFrames;
                if (!noted.test_and_set()) firstWrong = std::string(name) + ":" + wrong;
            }
        }
    };
    std::thread redThread(paint, std::ref(*red), "red");
    std::thread blueThread(paint, std::ref(blue), "blue");
    redThread.join();
    blueThread.join();
    EXPECT_EQ(wrongFrames.load(), 0) << firstWrong;

    // The view that ends takes what it bound with it; the other goes on drawing its own picture.
    EXPECT_EQ(red->Frame(true), "");
    red.reset();
    EXPECT_EQ(blue.Frame(true), "");
}

HRESULT g_creationAnswer = S_OK;

// d3d11.dll's own creation asked for a feature level no device has, which it refuses; its answer
// is noted.
HRESULT WINAPI CreateAtNoKnownLevel(IDXGIAdapter* adapter, D3D_DRIVER_TYPE type, HMODULE software, UINT flags,
                                    const D3D_FEATURE_LEVEL*, UINT, UINT sdk, ID3D11Device** device,
                                    D3D_FEATURE_LEVEL* level, ID3D11DeviceContext** context)
{
    const D3D_FEATURE_LEVEL unknown[] = {static_cast<D3D_FEATURE_LEVEL>(0xf000)};
    g_creationAnswer = BoundD3D11CreateDevice()(adapter, type, software, flags, unknown, 1, sdk, device, level, context);
    return g_creationAnswer;
}

// A machine whose graphics card offers none of the feature levels asked for.
HRESULT WINAPI CreateUnsupported(IDXGIAdapter*, D3D_DRIVER_TYPE, HMODULE, UINT, const D3D_FEATURE_LEVEL*, UINT, UINT,
                                 ID3D11Device**, D3D_FEATURE_LEVEL*, ID3D11DeviceContext**)
{
    return DXGI_ERROR_UNSUPPORTED;
}

// The view catches the renderer factory's error: it carries what the device's creation answered.
TEST(SharedDevice, ADeviceThatCannotBeMadeRaisesTheFixedMessageWithTheCreationsCode)
{
    struct Case {
        const char* name;
        PFN_D3D11_CREATE_DEVICE create;
        HRESULT code; // S_OK: the noted answer of d3d11.dll
    };
    const Case cases[] = {{"refused by d3d11.dll", CreateAtNoKnownLevel, S_OK},
                          {"no feature level offered", CreateUnsupported, DXGI_ERROR_UNSUPPORTED}};
    test::TestWindow window(64, 48);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_creationAnswer = S_OK;
        try {
            CreateD3DRendererFactory(c.create)->Create(window.Handle(), 64, 48, 1);
            ADD_FAILURE() << "renderer was created";
        } catch (const OndavixError& error) {
            EXPECT_STREQ(error.what(), "Failed to initialize Direct3D 11!");
            const HRESULT expected = c.code != S_OK ? c.code : g_creationAnswer;
            EXPECT_TRUE(FAILED(expected)) << "d3d11.dll made the device: " << test::ResultCodeText(expected);
            EXPECT_EQ(test::ResultCodeText(error.ResultCode()), test::ResultCodeText(expected));
        }
    }
}

} // namespace
} // namespace ondavix
