// Baseline for the life-cycle figures: the same window, device and swap chain life cycle with no
// Ondavix at all (a child window, a 4x multisampled swap chain, three cleared and presented frames,
// everything released). Whatever memory this leaves behind belongs to the system's Direct3D and
// driver, not to the library. Prints the committed memory every tenth cycle.
//
//   tools/wine-run build/win64/tests/ondavix_bare_device_cycles.exe [cycles]
#include <windows.h>

#include <d3d11.h>
#include <wrl/client.h>

#include <cstdio>
#include <cstdlib>

#include "ProcessResources.h"

namespace {

using Microsoft::WRL::ComPtr;

void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool DrawOnce(HWND window) {
    DXGI_SWAP_CHAIN_DESC desc{};
    desc.BufferCount = 1;
    desc.BufferDesc.Width = 320;
    desc.BufferDesc.Height = 200;
    desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.OutputWindow = window;
    desc.SampleDesc.Count = 4;
    desc.Windowed = TRUE;
    ComPtr<IDXGISwapChain> swapChain;
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
    if (FAILED(D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                                             D3D11_SDK_VERSION, &desc, &swapChain, &device, nullptr, &context)))
        return false;
    ComPtr<ID3D11Texture2D> backBuffer;
    ComPtr<ID3D11RenderTargetView> target;
    if (FAILED(swapChain->GetBuffer(0, IID_PPV_ARGS(&backBuffer))) ||
        FAILED(device->CreateRenderTargetView(backBuffer.Get(), nullptr, &target)))
        return false;
    const float colour[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    for (int frame = 0; frame < 3; ++frame) {
        context->OMSetRenderTargets(1, target.GetAddressOf(), nullptr);
        context->ClearRenderTargetView(target.Get(), colour);
        if (FAILED(swapChain->Present(0, 0))) return false;
    }
    context->ClearState();
    context->Flush();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 100;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"OndavixBareDeviceHost";
    RegisterClassW(&windowClass);
    HWND host = CreateWindowW(windowClass.lpszClassName, L"bare device cycles", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                              0, 340, 240, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!host) return 1;
    PumpMessages();
    using ondavix::reliability::MeasureProcessResources;
    using ondavix::reliability::MemoryBytes;
    const double first = static_cast<double>(MemoryBytes(MeasureProcessResources())) / 1048576.0;
    std::printf("[bare device] before: %.1f MB\n", first);
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        HWND child = CreateWindowW(windowClass.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 320, 200, host,
                                   nullptr, windowClass.hInstance, nullptr);
        const bool drawn = child && DrawOnce(child);
        if (child) DestroyWindow(child);
        PumpMessages();
        if (!drawn) {
            std::printf("[bare device] cycle %d: Direct3D failed\n", cycle);
            return 1;
        }
        if (cycle % 10 == 0 || cycle == 1) {
            const double now = static_cast<double>(MemoryBytes(MeasureProcessResources())) / 1048576.0;
            std::printf("[bare device] after %d cycles: %.1f MB (%+.1f MB)\n", cycle, now, now - first);
            std::fflush(stdout);
        }
    }
    DestroyWindow(host);
    return 0;
}
