// Baselines for the life-cycle figures: one layer at a time goes through the life cycle a view
// goes through, so that memory a cycle leaves behind can be put down to the layer that keeps it.
//
//   bare      a child window, a 4x multisampled device and swap chain with a depth buffer, depth
//             and rasterizer states, three cleared and presented frames on a thread of their own
//             (no Ondavix code at all: what stays is the system's)
//   renderer  a child window and Ondavix's renderer: shaders, states, a static and a dynamic line
//             of 4096 vertices, three drawn frames on a thread of their own, as the view draws
//   windows   Ondavix's view windows: panels, placeholder, eleven labels with fonts and texts
//
//   tools/wine-run build/win64/tests/ondavix_layer_cycles.exe bare|renderer|windows [cycles] [varied]
//
// With "varied" every cycle takes another size between 16 x 16 and 900 x 700 (the same sequence
// each run), as a host that keeps resizing its view would.
//
// Prints the committed memory after the first ten cycles (one-time set-up) and every fiftieth.
#include <windows.h>

#include <d3d11.h>
#include <wrl/client.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../library/HostWindow.h"
#include "ProcessResources.h"
#include "d3d/D3DRendererBackend.h"
#include "widgets/Win32ViewWindows.h"

namespace {

using Microsoft::WRL::ComPtr;
using ondavix::test::PumpMessages;

constexpr int kWidth = 320, kHeight = 200; // the size of every cycle unless varied

struct Size {
    int width, height;
};

HWND CreateChild(HWND host, Size size) {
    return CreateWindowW(L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, size.width, size.height, host, nullptr, nullptr,
                         nullptr);
}

bool BareDeviceCycle(HWND host, Size size) {
    HWND window = CreateChild(host, size);
    if (!window) return false;
    DXGI_SWAP_CHAIN_DESC desc{};
    desc.BufferCount = 1;
    desc.BufferDesc.Width = size.width;
    desc.BufferDesc.Height = size.height;
    desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.OutputWindow = window;
    desc.SampleDesc.Count = 4;
    desc.Windowed = TRUE;
    bool drawn = false;
    {
        ComPtr<IDXGISwapChain> swapChain;
        ComPtr<ID3D11Device> device;
        ComPtr<ID3D11DeviceContext> context;
        ComPtr<ID3D11Texture2D> backBuffer, depthBuffer;
        ComPtr<ID3D11RenderTargetView> target;
        ComPtr<ID3D11DepthStencilView> depthView;
        ComPtr<ID3D11DepthStencilState> depthState;
        ComPtr<ID3D11RasterizerState> rasterizerState;
        D3D11_TEXTURE2D_DESC depthDesc{};
        depthDesc.Width = size.width;
        depthDesc.Height = size.height;
        depthDesc.MipLevels = 1;
        depthDesc.ArraySize = 1;
        depthDesc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
        depthDesc.SampleDesc.Count = 4;
        depthDesc.BindFlags = D3D11_BIND_DEPTH_STENCIL;
        D3D11_DEPTH_STENCIL_DESC depthStateDesc{};
        depthStateDesc.DepthEnable = TRUE;
        depthStateDesc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
        depthStateDesc.DepthFunc = D3D11_COMPARISON_LESS;
        D3D11_RASTERIZER_DESC rasterizerDesc{};
        rasterizerDesc.FillMode = D3D11_FILL_SOLID;
        rasterizerDesc.CullMode = D3D11_CULL_NONE;
        rasterizerDesc.DepthClipEnable = TRUE;
        rasterizerDesc.MultisampleEnable = TRUE;
        rasterizerDesc.AntialiasedLineEnable = TRUE;
        if (SUCCEEDED(D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                                                    D3D11_SDK_VERSION, &desc, &swapChain, &device, nullptr, &context)) &&
            SUCCEEDED(swapChain->GetBuffer(0, IID_PPV_ARGS(&backBuffer))) &&
            SUCCEEDED(device->CreateRenderTargetView(backBuffer.Get(), nullptr, &target)) &&
            SUCCEEDED(device->CreateTexture2D(&depthDesc, nullptr, &depthBuffer)) &&
            SUCCEEDED(device->CreateDepthStencilView(depthBuffer.Get(), nullptr, &depthView)) &&
            SUCCEEDED(device->CreateDepthStencilState(&depthStateDesc, &depthState)) &&
            SUCCEEDED(device->CreateRasterizerState(&rasterizerDesc, &rasterizerState))) {
            std::thread([&] {
                const float colour[4] = {0.1f, 0.2f, 0.3f, 1.0f};
                drawn = true;
                for (int frame = 0; frame < 3; ++frame) {
                    context->OMSetRenderTargets(1, target.GetAddressOf(), depthView.Get());
                    context->OMSetDepthStencilState(depthState.Get(), 1);
                    context->RSSetState(rasterizerState.Get());
                    context->ClearRenderTargetView(target.Get(), colour);
                    context->ClearDepthStencilView(depthView.Get(), D3D11_CLEAR_DEPTH, 1.0f, 0);
                    drawn = drawn && SUCCEEDED(swapChain->Present(0, 0));
                }
                context->ClearState();
                context->Flush();
            }).join();
        }
    }
    DestroyWindow(window);
    return drawn;
}

bool RendererCycle(HWND host, Size size) {
    static const std::unique_ptr<ondavix::IRendererFactory> factory = ondavix::CreateD3DRendererFactory();
    static const std::vector<ondavix::TColorVertex> line = [] {
        std::vector<ondavix::TColorVertex> vertices(4096);
        for (std::size_t i = 0; i < vertices.size(); ++i)
            vertices[i] = {static_cast<float>(i) / 4096.0f, 0.5f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
        return vertices;
    }();
    HWND window = CreateChild(host, size);
    if (!window) return false;
    bool drawn = false;
    {
        std::unique_ptr<ondavix::IRenderer> renderer = factory->Create(window, size.width, size.height, 4);
        if (renderer) {
            ondavix::VertexBufferRef grid = renderer->CreateStaticVertexBuffer(line);
            ondavix::VertexBufferRef spectrum = renderer->CreateDynamicVertexBuffer(line);
            std::thread([&] {
                drawn = true;
                for (int frame = 0; frame < 3; ++frame) {
                    drawn = drawn && renderer->Clear(ondavix::TFourSingleArray{}) >= 0 &&
                            renderer->SetMatrices({}, {}, {}) >= 0 &&
                            renderer->WriteDynamicVertexBuffer(*spectrum, line);
                    renderer->Draw(grid.get(), ondavix::Topology::LineList, 4096, 0);
                    renderer->Draw(spectrum.get(), ondavix::Topology::LineStrip, 4096, 0);
                    drawn = drawn && renderer->Present() >= 0;
                }
            }).join();
        }
    }
    DestroyWindow(window);
    return drawn;
}

struct IgnoredEvents final : ondavix::IViewWindowEvents {
    void HandleResize() override {}
    bool ForwardInput(ondavix::InputEvent&) override { return true; }
    void HandleRendererLost() override {}
    void HandleWindowsDestroyed() override {}
    void HandleVisibilityMayHaveChanged() override {}
    void HandleRelayout() override {}
};

bool WindowsCycle(HWND host, Size size) {
    IgnoredEvents events;
    auto windows = ondavix::CreateViewWindows(host, events);
    windows->SetViewBounds({0, 0, size.width, size.height});
    windows->ShowView();
    for (int label = 0; label < ondavix::kLabelCount; ++label) {
        windows->AttachLabel(label, 3, 2, ondavix::FontSpec{"Verdana", 8, 0x00FFFFFF}, windows->Dpi());
        windows->SetLabelText(label, "label " + std::to_string(label));
        windows->SetLabelVisible(label, true);
    }
    windows->SetInnerBounds({56, 1, std::max(1, size.width - 57), std::max(1, size.height - 20)});
    UpdateWindow(host);
    return true;
}

double CommittedMegabytes() {
    using namespace ondavix::reliability;
    return static_cast<double>(MemoryBytes(MeasureProcessResources())) / 1048576.0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string layer = argc > 1 ? argv[1] : "";
    const int cycles = argc > 2 ? std::atoi(argv[2]) : 300;
    const bool varied = argc > 3 && std::string(argv[3]) == "varied";
    std::function<bool(HWND, Size)> cycle;
    if (layer == "bare") cycle = BareDeviceCycle;
    if (layer == "renderer") cycle = RendererCycle;
    if (layer == "windows") cycle = WindowsCycle;
    if (!cycle || cycles < 10) {
        std::fprintf(stderr, "usage: ondavix_layer_cycles bare|renderer|windows [cycles, at least 10] [varied]\n");
        return 2;
    }
    ondavix::test::HostWindow hostWindow(940, 760);
    const HWND host = hostWindow.Handle();
    if (!host) return 1;
    PumpMessages();
    double settled = 0.0;
    std::mt19937 random(1234);
    for (int i = 1; i <= cycles; ++i) {
        const Size size = varied ? Size{16 + static_cast<int>(random() % 885), 16 + static_cast<int>(random() % 685)}
                                 : Size{kWidth, kHeight};
        bool done = false;
        try {
            done = cycle(host, size);
        } catch (const std::exception& error) {
            std::printf("[%s] cycle %d: %s\n", layer.c_str(), i, error.what());
        }
        PumpMessages();
        if (!done) {
            std::printf("[%s] cycle %d failed\n", layer.c_str(), i);
            return 1;
        }
        if (i == 10) {
            settled = CommittedMegabytes();
            std::printf("[%s] after 10 cycles: %.2f MB\n", layer.c_str(), settled);
        } else if (i % 50 == 0) {
            const double now = CommittedMegabytes();
            std::printf("[%s] after %d cycles: %.2f MB (%+.2f MB since cycle 10)\n", layer.c_str(), i, now,
                        now - settled);
        }
        std::fflush(stdout);
    }
    return 0;
}
