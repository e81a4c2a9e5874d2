#include "view/FramePause.h"

#include <condition_variable>
#include <mutex>

namespace ondavix {

struct FramePause::State {
    std::mutex mutex;
    std::condition_variable woken;
    bool awake = false;
};

FramePause::FramePause() : state_(std::make_unique<State>()) {}

FramePause::~FramePause() = default;

bool FramePause::Wait(std::chrono::milliseconds length) {
    std::unique_lock lock(state_->mutex);
    return state_->woken.wait_for(lock, length, [this] { return state_->awake; });
}

// The standard library's clocks keep the length wherever this portable form is built.
bool FramePause::HighResolution() const { return true; }

void FramePause::Wake() {
    {
        std::lock_guard lock(state_->mutex);
        state_->awake = true;
    }
    state_->woken.notify_all();
}

} // namespace ondavix
