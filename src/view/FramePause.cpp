#include "view/FramePause.h"

#include <condition_variable>
#include <mutex>

namespace ondavix {

struct FramePause::State {
    std::mutex mutex;
    std::condition_variable woken;
    bool awake = false;
    bool nudged = false;
};

FramePause::FramePause() : state_(std::make_unique<State>()) {}

FramePause::~FramePause() = default;

bool FramePause::Wait(std::chrono::microseconds length) {
    std::unique_lock lock(state_->mutex);
    return state_->woken.wait_for(lock, length, [this] { return state_->awake; });
}

// The standard library's clocks keep the length wherever this portable form is built.
bool FramePause::HighResolution() const { return true; }

bool FramePause::WaitForNudge(std::optional<std::chrono::milliseconds> limit) {
    std::unique_lock lock(state_->mutex);
    const auto ready = [this] { return state_->awake || state_->nudged; };
    if (limit) {
        state_->woken.wait_for(lock, *limit, ready);
    } else {
        state_->woken.wait(lock, ready);
    }
    state_->nudged = false;
    return state_->awake;
}

void FramePause::Nudge() {
    {
        std::lock_guard lock(state_->mutex);
        state_->nudged = true;
    }
    state_->woken.notify_all();
}

void FramePause::Wake() {
    {
        std::lock_guard lock(state_->mutex);
        state_->awake = true;
    }
    state_->woken.notify_all();
}

} // namespace ondavix
