#pragma once
// A visible top-level window with a client area of the requested size, for renderers under test.
#include <windows.h>

namespace ondavix::test {

class TestWindow {
public:
    TestWindow(int clientWidth, int clientHeight);
    ~TestWindow();

    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Handle() const { return window_; }

private:
    HWND window_ = nullptr;
};

} // namespace ondavix::test
