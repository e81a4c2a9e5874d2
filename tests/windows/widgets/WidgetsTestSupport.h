#pragma once
// Shared pieces of the window-component tests: a recording fake of the view's side, a real
// top-level host window and message pumping with deadlines.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>

#include "view/ViewWindows.h"

namespace ondavix::testing {

class FakeViewEvents final : public IViewWindowEvents {
public:
    void HandleResize() override;
    bool ForwardInput(InputEvent& event) override;
    void HandleRendererLost() override { ++rendererLostCount; }
    void HandleWindowsDestroyed() override;
    void HandleVisibilityMayHaveChanged() override { ++visibilityMessages; }
    void HandleRelayout() override { ++relayouts; }
    int relayouts = 0;

    int resizeCount = 0;
    int rendererLostCount = 0;
    int visibilityMessages = 0;
    std::function<void()> onWindowsDestroyed;
    std::function<void()> onResize;
    // Every event as it arrived, before the handler changed it.
    std::vector<InputEvent> inputs;
    // The view's event handler; none means "no handler assigned": the message goes on unchanged.
    std::function<bool(InputEvent&)> handler;
};

// A visible window at a fixed screen position (a child of one shared top-level window) that
// records what reaches it from its children's default handling.
class HostWindow {
public:
    HostWindow(int clientWidth = 640, int clientHeight = 480);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND handle() const { return window_; }
    void Destroy();

    std::vector<short> wheelDeltas; // WM_MOUSEWHEEL
    int contextMenus = 0;          // WM_CONTEXTMENU

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND window_ = nullptr;
};

// The title of the one top-level window the hosts live in, unique to this process.
std::wstring FrameTitle();

// Dispatches messages until `done` holds or the time is up; true when `done` held.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
void PumpFor(std::chrono::milliseconds duration);

// A window's rectangle in the client coordinates of another window.
RECT RectIn(HWND window, HWND reference);

// Paints a window's client area through WM_PRINTCLIENT into a 32-bit bitmap and reads pixels.
class ClientSnapshot {
public:
    explicit ClientSnapshot(HWND window);
    COLORREF Pixel(int x, int y) const;
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

} // namespace ondavix::testing
