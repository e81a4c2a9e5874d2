#pragma once
// A top-level host window with a given client size, and a message pump for tests.
#include <windows.h>

#include <chrono>
#include <functional>

namespace ondavix::test {

class HostWindow {
public:
    HostWindow(int clientWidth, int clientHeight);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    HWND Handle() const { return hwnd_; }
    // Changes the client size.
    void Resize(int clientWidth, int clientHeight);

private:
    HWND hwnd_ = nullptr;
};

void PumpMessages();
// Pumps messages until condition holds or the timeout passes; returns the condition's last value.
bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

} // namespace ondavix::test
