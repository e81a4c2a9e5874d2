#include "view/FramePause.h"

#include <windows.h>

#include <system_error>

namespace ondavix {

namespace {

// Declared here for toolchains whose headers predate it (Windows 10, version 1803).
constexpr DWORD kHighResolutionTimer = 0x00000002; // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION

// A timed wait on Windows ends at a tick of the system timer (every 15.6 ms unless some program
// asked for finer ticks), so a 10 ms pause would last 15.6 ms. A high-resolution waitable timer
// ends when asked, without changing the tick for the whole system as timeBeginPeriod would. Where
// the system has none, the plain timed wait remains.
HANDLE CreateHighResolutionTimer() {
    return CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
}

} // namespace

struct FramePause::State {
    // Manual reset: once set, it stays set, so every later wait returns at once too.
    HANDLE awake = nullptr;
    HANDLE timer = nullptr; // null without high-resolution timers
};

FramePause::FramePause() : state_(std::make_unique<State>()) {
    state_->awake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!state_->awake) throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateEvent");
    state_->timer = CreateHighResolutionTimer();
}

FramePause::~FramePause() {
    if (state_->timer) CloseHandle(state_->timer);
    CloseHandle(state_->awake);
}

bool FramePause::HighResolution() const { return state_->timer != nullptr; }

bool FramePause::Wait(std::chrono::milliseconds length) {
    const auto ms = length.count() <= 0 ? 0 : length.count() >= INFINITE ? INFINITE - 1 : length.count();
    if (state_->timer && ms > 0) {
        LARGE_INTEGER due{};
        due.QuadPart = -static_cast<LONGLONG>(ms) * 10000; // relative, in 100 ns units
        if (SetWaitableTimer(state_->timer, &due, 0, nullptr, nullptr, FALSE)) {
            const HANDLE handles[] = {state_->awake, state_->timer};
            const DWORD result = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
            if (result == WAIT_OBJECT_0) CancelWaitableTimer(state_->timer);
            return result == WAIT_OBJECT_0;
        }
    }
    return WaitForSingleObject(state_->awake, static_cast<DWORD>(ms)) == WAIT_OBJECT_0;
}

void FramePause::Wake() {
    SetEvent(state_->awake);
}

} // namespace ondavix
