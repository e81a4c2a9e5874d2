#include "view/FramePause.h"

#include <windows.h>

#include <system_error>

namespace ondavix {

struct FramePause::State {
    // Manual reset: once set, it stays set, so every later wait returns at once too.
    HANDLE awake = nullptr;
};

FramePause::FramePause() : state_(std::make_unique<State>()) {
    state_->awake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!state_->awake) throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateEvent");
}

FramePause::~FramePause() {
    CloseHandle(state_->awake);
}

bool FramePause::Wait(std::chrono::milliseconds length) {
    const auto ms = length.count() <= 0 ? 0 : length.count() >= INFINITE ? INFINITE - 1 : length.count();
    return WaitForSingleObject(state_->awake, static_cast<DWORD>(ms)) == WAIT_OBJECT_0;
}

void FramePause::Wake() {
    SetEvent(state_->awake);
}

} // namespace ondavix
