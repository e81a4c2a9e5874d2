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
    // Auto reset: one nudge ends one wait for it.
    HANDLE nudged = nullptr;
};

FramePause::FramePause() : state_(std::make_unique<State>()) {
    state_->awake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!state_->awake) throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateEvent");
    state_->nudged = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!state_->nudged) {
        const DWORD error = GetLastError();
        CloseHandle(state_->awake);
        throw std::system_error(static_cast<int>(error), std::system_category(), "CreateEvent");
    }
    state_->timer = CreateHighResolutionTimer();
}

FramePause::~FramePause() {
    if (state_->timer) CloseHandle(state_->timer);
    CloseHandle(state_->nudged);
    CloseHandle(state_->awake);
}

bool FramePause::HighResolution() const { return state_->timer != nullptr; }

bool FramePause::Wait(std::chrono::microseconds length) {
    const auto us = length.count() <= 0 ? 0 : length.count();
    // The plain timed wait counts whole milliseconds: rounded up, never shorter than asked.
    const auto wholeMs = (us + 999) / 1000;
    const auto ms = wholeMs >= INFINITE ? INFINITE - 1 : wholeMs;
    if (state_->timer && us > 0) {
        LARGE_INTEGER due{};
        due.QuadPart = -static_cast<LONGLONG>(us) * 10; // relative, in 100 ns units
        if (SetWaitableTimer(state_->timer, &due, 0, nullptr, nullptr, FALSE)) {
            const HANDLE handles[] = {state_->awake, state_->timer};
            const DWORD result = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
            if (result == WAIT_OBJECT_0) CancelWaitableTimer(state_->timer);
            return result == WAIT_OBJECT_0;
        }
    }
    return WaitForSingleObject(state_->awake, static_cast<DWORD>(ms)) == WAIT_OBJECT_0;
}

bool FramePause::WaitForNudge(std::optional<std::chrono::milliseconds> limit) {
    DWORD ms = INFINITE;
    if (limit) ms = limit->count() <= 0 ? 0 : limit->count() >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(limit->count());
    const HANDLE handles[] = {state_->awake, state_->nudged};
    return WaitForMultipleObjects(2, handles, FALSE, ms) == WAIT_OBJECT_0;
}

void FramePause::Nudge() {
    SetEvent(state_->nudged);
}

void FramePause::Wake() {
    SetEvent(state_->awake);
}

} // namespace ondavix
