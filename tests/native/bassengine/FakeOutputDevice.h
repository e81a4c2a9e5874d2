#pragma once
// An output device for the engine's tests: it keeps every block it is handed, plays only as far
// as the test says (or, for the clock thread's tests, plays each block the moment it arrives)
// and can be told to refuse blocks or not to open.
#include "OutputSink.h"
#include "bassengine/bass.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace bassengine_test {

struct FakeDeviceState {
    // Set by the test
    std::size_t namedDevices = 0;
    int openError = BASS_OK;  // BASS_OK: opens
    bool refuseBlocks = false;
    bool playsAtOnce = false; // every block counts as played once written
    bool stalls = false;      // never signals progress
    std::uint64_t played = 0; // frames played, while not playsAtOnce

    // Seen by the test
    bool open = false;
    int opens = 0;
    std::optional<std::size_t> openedIndex;
    bassengine::OutputFormat format;
    std::size_t blocksWritten = 0;
    std::vector<float> written; // every block, in order

    std::mutex mutex; // the clock thread's tests read while the engine writes
};

class FakeSink final : public bassengine::OutputSink {
public:
    explicit FakeSink(FakeDeviceState& state) : state_(state) {}
    ~FakeSink() override
    {
        std::lock_guard lock(state_.mutex);
        state_.open = false;
    }

    std::size_t freeBlocks() override
    {
        std::lock_guard lock(state_.mutex);
        const std::uint64_t playedBlocks = state_.played / state_.format.blockFrames;
        const std::uint64_t held = state_.blocksWritten - std::min<std::uint64_t>(playedBlocks, state_.blocksWritten);
        return state_.format.blockCount - static_cast<std::size_t>(std::min<std::uint64_t>(held, state_.format.blockCount));
    }

    bool write(const float* frames) override
    {
        std::lock_guard lock(state_.mutex);
        if (state_.refuseBlocks)
            return false;
        state_.written.insert(state_.written.end(), frames, frames + state_.format.blockFrames * state_.format.chans);
        ++state_.blocksWritten;
        if (state_.playsAtOnce)
            state_.played += state_.format.blockFrames;
        return true;
    }

    std::uint64_t playedFrames() override
    {
        std::lock_guard lock(state_.mutex);
        return state_.played;
    }

    bool waitForProgress(std::chrono::milliseconds) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard lock(state_.mutex);
        return !state_.stalls;
    }

private:
    FakeDeviceState& state_;
};

class FakeOutputBackend final : public bassengine::OutputBackend {
public:
    explicit FakeOutputBackend(FakeDeviceState& state) : state_(state) {}

    std::size_t deviceCount() override { return state_.namedDevices; }

    std::unique_ptr<bassengine::OutputSink> open(std::optional<std::size_t> index, const bassengine::OutputFormat& format, int& error) override
    {
        std::lock_guard lock(state_.mutex);
        if (state_.openError != BASS_OK) {
            error = state_.openError;
            return nullptr;
        }
        state_.open = true;
        ++state_.opens;
        state_.openedIndex = index;
        state_.format = format;
        return std::make_unique<FakeSink>(state_);
    }

private:
    FakeDeviceState& state_;
};

} // namespace bassengine_test
