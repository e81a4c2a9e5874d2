#include "HostWindow.h"

#include <thread>

namespace ondavix::test {
namespace {

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

const wchar_t* HostClass() {
    static const wchar_t* name = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        wc.lpszClassName = L"OndavixTestHost";
        RegisterClassW(&wc);
        return L"OndavixTestHost";
    }();
    return name;
}

SIZE FrameSizeFor(int clientWidth, int clientHeight) {
    RECT r{0, 0, clientWidth, clientHeight};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    return {r.right - r.left, r.bottom - r.top};
}

} // namespace

HostWindow::HostWindow(int clientWidth, int clientHeight) {
    const SIZE size = FrameSizeFor(clientWidth, clientHeight);
    hwnd_ = CreateWindowW(HostClass(), L"Ondavix test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, size.cx,
                          size.cy, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    PumpMessages();
}

HostWindow::~HostWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
    PumpMessages();
}

void HostWindow::Resize(int clientWidth, int clientHeight) {
    const SIZE size = FrameSizeFor(clientWidth, clientHeight);
    SetWindowPos(hwnd_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    PumpMessages();
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return condition();
        PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace ondavix::test
