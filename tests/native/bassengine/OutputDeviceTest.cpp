// The engine on a real output device, through a fake one: which device BASS_Init's numbers open,
// blocks handed over in order and without gaps, the engine's time following the frames the
// device has played, and the way back to the simulated output when the device fails.
#include "Engine.h"
#include "ErrorState.h"

#include "FakeOutputDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using bassengine::Engine;
using bassengine::lastError;
using bassengine_test::FakeDeviceState;
using bassengine_test::FakeOutputBackend;

constexpr DWORD kFailure = 0xFFFFFFFFu;
constexpr std::size_t kBlock = 44100 / 40; // the engine's block at 44100 Hz: 25 ms
constexpr std::size_t kBlocks = 4;

// A stream procedure whose left channel counts frames from 1 (so that silence, 0, is never part
// of it) and whose right channel is the negative count: any gap, repeat or swap shows.
struct Ramp {
    std::uint64_t next = 1;
    std::int64_t framesLeft = -1; // endless
};

DWORD BASSENGINE_CALL rampProc(HSTREAM, void* buffer, DWORD length, void* user)
{
    auto& ramp = *static_cast<Ramp*>(user);
    auto* out = static_cast<float*>(buffer);
    std::size_t frames = length / 8;
    bool end = false;
    if (ramp.framesLeft >= 0 && static_cast<std::int64_t>(frames) >= ramp.framesLeft) {
        frames = static_cast<std::size_t>(ramp.framesLeft);
        end = true;
    }
    for (std::size_t f = 0; f < frames; ++f, ++ramp.next) {
        out[2 * f] = static_cast<float>(ramp.next);
        out[2 * f + 1] = -static_cast<float>(ramp.next);
    }
    if (ramp.framesLeft >= 0)
        ramp.framesLeft -= static_cast<std::int64_t>(frames);
    const auto bytes = static_cast<DWORD>(frames * 8);
    return end ? bytes | BASS_STREAMPROC_END : bytes;
}

// The left channel of what the device was handed, without the silence between.
std::vector<float> soundedLeft(const FakeDeviceState& device)
{
    std::vector<float> left;
    for (std::size_t i = 0; i < device.written.size(); i += 2)
        if (device.written[i] != 0.0f)
            left.push_back(device.written[i]);
    return left;
}

// Checks that `values` count up from `first` by one with nothing left out or repeated.
::testing::AssertionResult countsUpFrom(const std::vector<float>& values, float first)
{
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] != first + static_cast<float>(i))
            return ::testing::AssertionFailure() << "value " << i << " is " << values[i] << ", not " << first + static_cast<float>(i);
    return ::testing::AssertionSuccess();
}

class EngineOutputDeviceTest : public ::testing::Test {
protected:
    static Engine::Options withDevice(FakeDeviceState& device)
    {
        Engine::Options options;
        options.realTimeClock = false;
        options.output = std::make_unique<FakeOutputBackend>(device);
        return options;
    }

    void SetUp() override { ASSERT_TRUE(engine.init(-1, 44100)); }

    HSTREAM playRamp(Ramp& ramp, DWORD flags = 0)
    {
        const HSTREAM stream = engine.streamCreate(44100, 2, BASS_SAMPLE_FLOAT | flags, rampProc, &ramp);
        EXPECT_NE(stream, 0u);
        EXPECT_TRUE(engine.channelPlay(stream, FALSE));
        return stream;
    }

    // The device plays `blocks` more blocks and the engine catches up.
    void play(std::size_t blocks)
    {
        device.played += blocks * kBlock;
        EXPECT_TRUE(engine.pumpOutput());
    }

    // The ramp's value of the frame heard next (its playback buffer starts with it, page
    // BASS_ChannelGetData): the frames heard so far are that minus one. 0 when nothing is buffered.
    float nextHeard(HSTREAM stream)
    {
        float frame[2] = {};
        const DWORD bytes = engine.channelGetData(stream, frame, 8 | BASS_DATA_FLOAT);
        EXPECT_NE(bytes, kFailure);
        return bytes == 8 ? frame[0] : 0.0f;
    }

    // The playback buffer of a stream (what is heard from now on), left channel only.
    std::vector<float> bufferedLeft(HSTREAM stream, std::size_t frames)
    {
        std::vector<float> samples(frames * 2);
        const DWORD bytes = engine.channelGetData(stream, samples.data(), static_cast<DWORD>(frames * 8) | BASS_DATA_FLOAT);
        EXPECT_NE(bytes, kFailure);
        std::vector<float> left;
        for (std::size_t i = 0; i < bytes / 4; i += 2)
            left.push_back(samples[i]);
        return left;
    }

    FakeDeviceState device;
    Engine engine{withDevice(device)};
};

TEST_F(EngineOutputDeviceTest, DeviceNumbersOpenTheDefaultOrANamedDevice)
{
    constexpr int kOpens = BASS_OK;
    const struct {
        int device;
        DWORD freq;
        std::size_t namedDevices;
        int openError;
        bool initialised;
        int error;
        std::optional<std::optional<std::size_t>> opened; // none: no device open; inner none: the default
    } cases[] = {
        {-1, 44100, 0, kOpens, true, BASS_OK, std::optional<std::size_t>{}},
        {1, 48000, 0, kOpens, true, BASS_OK, std::optional<std::size_t>{}},
        {0, 44100, 2, kOpens, true, BASS_OK, std::nullopt},          // no sound
        {2, 44100, 2, kOpens, true, BASS_OK, std::optional<std::size_t>{0}},
        {3, 44100, 2, kOpens, true, BASS_OK, std::optional<std::size_t>{1}},
        {4, 44100, 2, kOpens, false, BASS_ERROR_DEVICE, std::nullopt},
        {2, 44100, 0, kOpens, false, BASS_ERROR_DEVICE, std::nullopt},
        {-2, 44100, 2, kOpens, false, BASS_ERROR_DEVICE, std::nullopt},
        {-1, 44100, 1, BASS_ERROR_BUSY, true, BASS_OK, std::nullopt}, // the default falls back
        {1, 44100, 1, BASS_ERROR_DRIVER, true, BASS_OK, std::nullopt},
        {2, 44100, 1, BASS_ERROR_BUSY, false, BASS_ERROR_BUSY, std::nullopt},
        {-1, 100, 1, kOpens, true, BASS_OK, std::nullopt}, // a rate no device plays
        {2, 100, 1, kOpens, false, BASS_ERROR_FORMAT, std::nullopt},
        {-1, 0, 0, kOpens, true, BASS_OK, std::optional<std::size_t>{}}, // 0 Hz: 44100
    };
    ASSERT_TRUE(engine.free()); // every case initialises afresh
    for (const auto& c : cases) {
        const std::string label = "device " + std::to_string(c.device) + " at " + std::to_string(c.freq) + " Hz with " +
                                  std::to_string(c.namedDevices) + " named, opening gives " + std::to_string(c.openError);
        device.namedDevices = c.namedDevices;
        device.openError = c.openError;
        device.openedIndex.reset();
        const int opensBefore = device.opens;
        EXPECT_EQ(engine.init(c.device, c.freq), c.initialised ? TRUE : FALSE) << label;
        EXPECT_EQ(lastError(), c.error) << label;
        EXPECT_EQ(device.open, c.opened.has_value()) << label;
        EXPECT_EQ(device.opens, opensBefore + (c.opened ? 1 : 0)) << label;
        if (c.opened) {
            EXPECT_EQ(device.openedIndex, *c.opened) << label;
            const DWORD freq = c.freq == 0 ? 44100 : c.freq;
            EXPECT_EQ(device.format.freq, freq) << label;
            EXPECT_EQ(device.format.chans, 2u) << label;
            EXPECT_EQ(device.format.blockFrames, freq / 40) << label;
            EXPECT_EQ(device.format.blockCount, kBlocks) << label;
        }
        if (!c.initialised) {
            EXPECT_EQ(engine.streamCreate(44100, 2, 0, rampProc, nullptr), 0u) << label;
            EXPECT_EQ(lastError(), BASS_ERROR_INIT) << label;
            continue;
        }
        // Without a device the simulated output plays: the steady clock moves data along.
        Ramp ramp;
        const HSTREAM stream = playRamp(ramp);
        engine.advanceOutput(0.1);
        EXPECT_EQ(engine.pumpOutput(), c.opened.has_value()) << label;
        EXPECT_EQ(nextHeard(stream), c.opened ? 1.0f : 4411.0f) << label;
        EXPECT_TRUE(engine.free()) << label;
        EXPECT_FALSE(device.open) << label << ": still open after BASS_Free";
    }
}

TEST_F(EngineOutputDeviceTest, BlocksReachTheDeviceInOrderWithoutGaps)
{
    ASSERT_TRUE(engine.pumpOutput());
    EXPECT_EQ(device.blocksWritten, kBlocks) << "the device is filled with silence before anything plays";
    Ramp ramp;
    playRamp(ramp);
    for (int round = 0; round < 30; ++round) {
        const std::size_t before = device.blocksWritten;
        play(1 + round % 3);
        EXPECT_EQ(device.blocksWritten, before + 1 + round % 3) << "round " << round << ": one block for every block played";
    }
    const std::vector<float> left = soundedLeft(device);
    EXPECT_EQ(left.size(), (device.blocksWritten - kBlocks) * kBlock);
    EXPECT_TRUE(countsUpFrom(left, 1.0f));
    // The right channel is the left one's negative, frame for frame.
    for (std::size_t i = 0; i < device.written.size(); i += 2)
        ASSERT_EQ(device.written[i + 1], -device.written[i]) << "frame " << i / 2;
}

TEST_F(EngineOutputDeviceTest, WhatIsHeardFollowsTheFramesTheDevicePlayed)
{
    Ramp ramp;
    const HSTREAM stream = playRamp(ramp);
    ASSERT_TRUE(engine.pumpOutput()); // four blocks of the ramp in the device, none played
    const struct {
        std::uint64_t played; // frames the device reports
        std::size_t heard;    // frames of the stream heard
    } steps[] = {
        {0, 0},
        {kBlock - 1, 0},         // a block counts once it is played to its end
        {kBlock, kBlock},
        {kBlock * 5 / 2, 2 * kBlock},
        {4 * kBlock, 4 * kBlock},
        {4 * kBlock, 4 * kBlock}, // the device stalls: so does the engine's time
        {8 * kBlock, 8 * kBlock},
    };
    for (const auto& step : steps) {
        device.played = step.played;
        ASSERT_TRUE(engine.pumpOutput());
        engine.advanceOutput(1.0); // the steady clock has no say while a device plays
        const std::vector<float> buffered = bufferedLeft(stream, 44100);
        EXPECT_EQ(buffered.size(), 22050u) << "played " << step.played;
        EXPECT_TRUE(countsUpFrom(buffered, static_cast<float>(step.heard + 1))) << "played " << step.played;
        // The playback buffer (BASS_CONFIG_BUFFER, 500 ms) stays full, what the device holds of it
        // included.
        EXPECT_EQ(engine.channelGetData(stream, nullptr, BASS_DATA_AVAILABLE), 22050u * 8) << "played " << step.played;
    }
}

TEST_F(EngineOutputDeviceTest, ARefusedBlockHandsPlaybackBackToTheSteadyClock)
{
    Ramp ramp;
    const HSTREAM stream = playRamp(ramp);
    ASSERT_TRUE(engine.pumpOutput());
    play(2);
    device.refuseBlocks = true;
    device.played += kBlock;
    EXPECT_FALSE(engine.pumpOutput());
    EXPECT_FALSE(device.open) << "a device that refused a block is closed";
    EXPECT_FALSE(engine.pumpOutput());
    EXPECT_EQ(nextHeard(stream), static_cast<float>(3 * kBlock + 1));
    // The frames the device held but had not played come back first, then the rest.
    engine.advanceOutput(0.25);
    const std::vector<float> buffered = bufferedLeft(stream, 44100);
    EXPECT_TRUE(countsUpFrom(buffered, static_cast<float>(3 * kBlock + 11025 + 1)));
    EXPECT_EQ(engine.channelIsActive(stream), DWORD{BASS_ACTIVE_PLAYING});
}

TEST_F(EngineOutputDeviceTest, PauseAndStopActOnTheNextBlock)
{
    Ramp ramp;
    const HSTREAM stream = playRamp(ramp);
    ASSERT_TRUE(engine.pumpOutput());
    play(2);

    // Paused: the playback buffer keeps what it has, the device plays out what it holds (heard,
    // as it is), then silence.
    ASSERT_TRUE(engine.channelPause(stream));
    const DWORD available = engine.channelGetData(stream, nullptr, BASS_DATA_AVAILABLE);
    const std::size_t sounded = soundedLeft(device).size();
    play(4);
    // What the device held of the buffer has been heard: the rest stays.
    EXPECT_EQ(engine.channelGetData(stream, nullptr, BASS_DATA_AVAILABLE), available - kBlocks * kBlock * 8);
    EXPECT_EQ(soundedLeft(device).size(), sounded) << "nothing of a paused stream was mixed";
    EXPECT_EQ(nextHeard(stream), static_cast<float>(sounded + 1)) << "what the device held before the pause was heard";

    // Playing again goes on where it stopped.
    ASSERT_TRUE(engine.channelPlay(stream, FALSE));
    play(3);
    EXPECT_GT(soundedLeft(device).size(), sounded);
    EXPECT_TRUE(countsUpFrom(soundedLeft(device), 1.0f));

    // Stopped: what the device holds of it is thrown away, not heard, also when it plays again
    // while the device still holds those blocks.
    ASSERT_TRUE(engine.channelStop(stream));
    EXPECT_EQ(engine.channelGetData(stream, nullptr, BASS_DATA_AVAILABLE), 0u);
    EXPECT_EQ(engine.channelIsActive(stream), DWORD{BASS_ACTIVE_STOPPED});
    ASSERT_TRUE(engine.channelPlay(stream, FALSE));
    const float firstAfterStop = nextHeard(stream);
    for (std::size_t block = 0; block < kBlocks; ++block) {
        play(1);
        EXPECT_EQ(nextHeard(stream), firstAfterStop) << "the device played its block " << block << " from before the stop";
    }
    play(1);
    EXPECT_EQ(nextHeard(stream), firstAfterStop + static_cast<float>(kBlock)) << "the first block after playing again";
    ASSERT_TRUE(engine.channelStop(stream));
    play(4);
    const std::size_t soundedAtStop = soundedLeft(device).size();
    play(4);
    EXPECT_EQ(soundedLeft(device).size(), soundedAtStop) << "a stopped stream was mixed";

    // BASS_Stop: the device goes on with silence; BASS_Start and play resume.
    ASSERT_TRUE(engine.channelPlay(stream, FALSE));
    ASSERT_TRUE(engine.stop());
    const std::size_t blocks = device.blocksWritten;
    const std::size_t soundedAtOutputStop = soundedLeft(device).size();
    play(3);
    EXPECT_EQ(device.blocksWritten, blocks + 3);
    EXPECT_EQ(soundedLeft(device).size(), soundedAtOutputStop);
    ASSERT_TRUE(engine.start());
    ASSERT_TRUE(engine.channelPlay(stream, FALSE));
    play(2);
    EXPECT_GT(soundedLeft(device).size(), soundedAtOutputStop);
}

TEST_F(EngineOutputDeviceTest, AStreamEndsWhenTheDeviceHasPlayedItsLastFrame)
{
    for (const DWORD flags : {DWORD{0}, DWORD{BASS_STREAM_AUTOFREE}}) {
        Ramp ramp;
        ramp.framesLeft = 2 * kBlock + 100; // ends in the third block
        ASSERT_TRUE(engine.pumpOutput()); // the device full of what came before
        const HSTREAM stream = playRamp(ramp, flags);
        play(kBlocks); // and now full of the stream: two blocks, 100 frames, silence
        play(2);
        EXPECT_EQ(engine.channelIsActive(stream), DWORD{BASS_ACTIVE_PLAYING}) << flags;
        play(1);
        if (flags & BASS_STREAM_AUTOFREE) {
            EXPECT_EQ(engine.channelIsActive(stream), DWORD{BASS_ACTIVE_STOPPED});
            EXPECT_EQ(lastError(), BASS_ERROR_HANDLE) << "freed once it ended";
        } else {
            EXPECT_EQ(engine.channelIsActive(stream), DWORD{BASS_ACTIVE_STOPPED});
            EXPECT_EQ(engine.channelGetData(stream, nullptr, BASS_DATA_AVAILABLE), 0u) << "all of it heard";
            EXPECT_TRUE(engine.streamFree(stream));
        }
    }
}

TEST_F(EngineOutputDeviceTest, PlayingStreamsAreMixedAtTheirVolume)
{
    Ramp first;
    Ramp second;
    const HSTREAM a = playRamp(first);
    const HSTREAM b = playRamp(second);
    ASSERT_TRUE(engine.channelSetAttribute(b, BASS_ATTRIB_VOL, 0.5f));
    ASSERT_TRUE(engine.pumpOutput());
    // Both counts started in the same block: each frame is n + n / 2.
    const std::vector<float> left = soundedLeft(device);
    ASSERT_EQ(left.size(), kBlocks * kBlock);
    for (std::size_t i = 0; i < left.size(); ++i)
        ASSERT_EQ(left[i], 1.5f * static_cast<float>(i + 1)) << "frame " << i;
    play(1);
    EXPECT_EQ(nextHeard(a), static_cast<float>(kBlock + 1));
    EXPECT_EQ(nextHeard(b), static_cast<float>(kBlock + 1));
}

// The clock thread with a device that plays each block as it arrives: the device paces the
// thread, and the blocks keep coming in order.
TEST(EngineOutputDeviceThreads, TheClockThreadFeedsTheDevice)
{
    FakeDeviceState device;
    device.playsAtOnce = true;
    Engine::Options options;
    options.output = std::make_unique<FakeOutputBackend>(device);
    Engine engine{std::move(options)};
    ASSERT_TRUE(engine.init(-1, 44100));
    Ramp ramp;
    const HSTREAM stream = engine.streamCreate(44100, 2, BASS_SAMPLE_FLOAT, rampProc, &ramp);
    ASSERT_TRUE(engine.channelPlay(stream, FALSE));
    // A limit only against a hang; nothing here depends on speed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::size_t written = 0;
    while (written < 40 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::lock_guard lock(device.mutex);
        written = device.blocksWritten;
    }
    std::vector<float> heard(8);
    EXPECT_NE(engine.channelGetData(stream, heard.data(), 8 | BASS_DATA_FLOAT), kFailure);
    EXPECT_TRUE(engine.free());
    EXPECT_GE(written, 40u);
    EXPECT_TRUE(countsUpFrom(soundedLeft(device), 1.0f));
}

// A device that takes blocks and never finishes one: after a while without progress the clock
// thread leaves it, and the stream goes on by the steady clock from where the device stood.
TEST(EngineOutputDeviceThreads, AStalledDeviceIsLeftForTheSteadyClock)
{
    FakeDeviceState device;
    device.stalls = true;
    Engine::Options options;
    options.output = std::make_unique<FakeOutputBackend>(device);
    Engine engine{std::move(options)};
    ASSERT_TRUE(engine.init(-1, 44100));
    Ramp ramp;
    const HSTREAM stream = engine.streamCreate(44100, 2, BASS_SAMPLE_FLOAT, rampProc, &ramp);
    ASSERT_TRUE(engine.channelPlay(stream, FALSE));
    // A limit only against a hang; nothing here depends on speed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    float frame[2] = {};
    float atClose = 0.0f;
    float next = 0.0f;
    bool open = true;
    while ((open || next <= atClose) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        next = engine.channelGetData(stream, frame, 8 | BASS_DATA_FLOAT) == 8 ? frame[0] : 0.0f;
        std::lock_guard lock(device.mutex);
        if (open && !device.open)
            atClose = next;
        open = device.open;
    }
    EXPECT_FALSE(open) << "the stalled device is still in use";
    ASSERT_GT(next, atClose) << "nothing heard after the device was left";
    // The playback buffer goes on from there: the ramp, nothing left out or repeated.
    std::vector<float> all(2 * 88200);
    const DWORD bytes = engine.channelGetData(stream, all.data(), static_cast<DWORD>(all.size() * 4) | BASS_DATA_FLOAT);
    EXPECT_TRUE(engine.free());
    ASSERT_NE(bytes, kFailure);
    EXPECT_EQ(bytes, 22050u * 8) << "500 ms, the playback buffer";
    std::vector<float> left;
    for (std::size_t i = 0; i < bytes / 4; i += 2)
        left.push_back(all[i]);
    ASSERT_FALSE(left.empty());
    EXPECT_TRUE(countsUpFrom(left, left.front()));
}

} // namespace
