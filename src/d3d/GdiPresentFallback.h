#pragma once
// Wine (8.0 at least) renders the Direct3D output of a CHILD window into an off-screen drawable
// and copies it on each Present through the child's device context, which has no X drawable: the
// picture never reaches the screen, and the view (which draws into its inner child panel) shows
// only the panel's caption. Plain GDI drawing onto a child window's DC does reach the screen, so
// under Wine the renderer also copies each presented frame to its child window through GDI. On
// Windows, and for top-level windows, nothing of this runs.
#include <windows.h>
#include <d3d11.h>
#include <wrl/client.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace ondavix {

class TGdiPresentFallback {
public:
    // A fallback for `window` when the process runs under Wine and `window` is a child window;
    // null otherwise.
    static std::unique_ptr<TGdiPresentFallback> CreateIfNeeded(HWND window);

    explicit TGdiPresentFallback(HWND window);

    TGdiPresentFallback(const TGdiPresentFallback&) = delete;
    TGdiPresentFallback& operator=(const TGdiPresentFallback&) = delete;

    // Takes the frame out of the back buffer behind `renderTarget` into a CPU-readable copy. Call
    // before the swap chain presents: it discards the buffer. False (and nothing to show) when a
    // step fails.
    bool Capture(ID3D11Device* device, ID3D11DeviceContext* context, ID3D11RenderTargetView* renderTarget);
    // Draws the captured frame onto the window through GDI. False when nothing was captured or a
    // step fails.
    bool Show(ID3D11DeviceContext* context);

private:
    bool PrepareResources(ID3D11Device* device, ID3D11Texture2D* backBuffer);

    HWND FWindow = nullptr;
    bool FResourcesFailed = false; // a failed creation is not retried every frame
    bool FCaptured = false;
    D3D11_TEXTURE2D_DESC FBackBufferDesc{};
    Microsoft::WRL::ComPtr<ID3D11Texture2D> FResolveTexture; // only for multisampled back buffers
    Microsoft::WRL::ComPtr<ID3D11Texture2D> FStagingTexture;
    std::vector<std::uint32_t> FPixels; // BGRA rows, top-down, as the DIB wants them
};

} // namespace ondavix
