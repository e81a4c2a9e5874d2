// A channel's share of an output block: rate and channel count converted, volume applied, added
// to what the block holds, and the source frames it used.
#include "OutputMix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <vector>

namespace {

using bassengine::mixIntoBlock;
using bassengine::MixSource;

TEST(OutputMix, ConvertsRateAndChannelsAndAddsToTheBlock)
{
    const struct {
        const char* what;
        std::deque<float> samples;
        std::uint32_t chans;
        double step;
        float gain;
        double phase;
        std::uint32_t blockChans;
        std::vector<float> block; // before; its size sets the frames asked for
        std::vector<float> expected;
        std::size_t used;
        double phaseAfter;
    } cases[] = {
        {"stereo to stereo", {1, -1, 2, -2, 3, -3}, 2, 1.0, 1.0f, 0.0, 2, {0, 0, 0, 0}, {1, -1, 2, -2}, 2, 0.0},
        {"added to the block", {1, 2}, 1, 1.0, 1.0f, 0.0, 1, {10, 20}, {11, 22}, 2, 0.0},
        {"at its volume", {2, 4}, 1, 1.0, 0.5f, 0.0, 1, {0, 0}, {1, 2}, 2, 0.0},
        {"mono to both channels", {1, 2, 3}, 1, 1.0, 1.0f, 0.0, 2, {0, 0, 0, 0, 0, 0}, {1, 1, 2, 2, 3, 3}, 3, 0.0},
        {"stereo to mono: the average", {1, 3, 5, 7}, 2, 1.0, 1.0f, 0.0, 1, {0, 0}, {2, 6}, 2, 0.0},
        {"three channels to stereo: the first two", {1, 2, 3, 4, 5, 6}, 3, 1.0, 1.0f, 0.0, 2, {0, 0, 0, 0}, {1, 2, 4, 5}, 2, 0.0},
        {"half the rate: interpolated", {0, 2, 4}, 1, 0.5, 1.0f, 0.0, 1, {0, 0, 0, 0}, {0, 1, 2, 3}, 2, 0.0},
        {"twice the rate: every other frame", {0, 1, 2, 3, 4, 5}, 1, 2.0, 1.0f, 0.0, 1, {0, 0, 0}, {0, 2, 4}, 6, 0.0},
        {"a fraction carried to the next block", {0, 1, 2, 3, 4, 5, 6}, 1, 1.5, 1.0f, 0.0, 1, {0, 0, 0}, {0, 1.5f, 3}, 4, 0.5},
        {"a fraction carried in", {0, 2, 4}, 1, 1.0, 1.0f, 0.5, 1, {0, 0}, {1, 3}, 2, 0.5},
        {"the last frame held when there is no next", {0, 2}, 1, 0.5, 1.0f, 0.0, 1, {0, 0, 0, 0}, {0, 1, 2, 2}, 2, 0.0},
        {"dry: the rest of the block untouched", {1, 2}, 1, 1.0, 1.0f, 0.0, 1, {0, 0, 7, 7}, {1, 2, 7, 7}, 2, 0.0},
        {"empty", {}, 2, 1.0, 1.0f, 0.5, 2, {0, 0}, {0, 0}, 0, 0.0},
        {"no step", {1, 2}, 1, 0.0, 1.0f, 0.0, 1, {0, 0}, {0, 0}, 0, 0.0},
        {"a step that is not a number", {1, 2}, 1, std::numeric_limits<double>::quiet_NaN(), 1.0f, 0.0, 1, {0}, {0}, 0, 0.0},
        {"an endless step", {1, 2}, 1, std::numeric_limits<double>::infinity(), 1.0f, 0.0, 1, {0}, {0}, 0, 0.0},
        {"no channels", {1, 2}, 0, 1.0, 1.0f, 0.0, 1, {0}, {0}, 0, 0.0},
    };
    for (const auto& c : cases) {
        std::vector<float> block = c.block;
        double phase = c.phase;
        const MixSource source{c.samples, c.chans, c.step, c.gain};
        const std::size_t used = mixIntoBlock(source, phase, block.data(), block.size() / std::max<std::uint32_t>(c.blockChans, 1), c.blockChans);
        EXPECT_EQ(used, c.used) << c.what;
        EXPECT_EQ(block, c.expected) << c.what;
        EXPECT_DOUBLE_EQ(phase, c.phaseAfter) << c.what;
    }
}

} // namespace
