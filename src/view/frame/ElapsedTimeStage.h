#pragma once
// The time of the line, and the time since the previous line, up to a second (a view that stood
// still starts afresh); 0 for the first line.
#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>

#include "view/frame/FrameStage.h"

namespace ondavix {

class ElapsedTimeStage final : public FrameStage {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    ElapsedTimeStage() : now_([] { return std::chrono::steady_clock::now(); }) {}
    explicit ElapsedTimeStage(Clock now) : now_(std::move(now)) {}

    StageResult Process(LineFrame& frame) override {
        const auto now = now_();
        const bool first = lastLine_ == std::chrono::steady_clock::time_point{};
        const double elapsed = std::chrono::duration<double, std::milli>(now - lastLine_).count();
        lastLine_ = now;
        frame.time = now;
        frame.elapsedMs = first ? 0.0 : std::clamp(elapsed, 0.0, 1000.0);
        return StageResult::Continue;
    }

private:
    Clock now_;
    std::chrono::steady_clock::time_point lastLine_{};
};

} // namespace ondavix
