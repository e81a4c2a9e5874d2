/*
 * Runs one stage for two frames, the second at the same or another FFT size, and checks how large
 * the value and vertex blocks are and whether the second frame got the first one's memory. The
 * size is set before each frame is taken from the bench, and both frames stay alive to the end so
 * that their addresses can be compared.
 */
#include <gtest/gtest.h>

#include "StageBench.h"
#include "view/frame/FrameBlocksStage.h"

namespace ondavix::fakes {
namespace {

struct BlocksCase {
    const char* name;
    std::uint32_t firstSize, secondSize;
    bool sameBlocks; // the second frame works in the first frame's blocks
};

class FrameBlocksStageTest : public ::testing::TestWithParam<BlocksCase> {};

TEST_P(FrameBlocksStageTest, HoldsAValueForEachBinAndAVertexForEachButTheFirst) {
    const BlocksCase& c = GetParam();
    StageBench bench;
    FrameBlocksStage stage;
    bench.inputs.fftSize = c.firstSize;
    LineFrame first = bench.Frame();
    ASSERT_EQ(bench.Run(stage, first), StageResult::Continue);
    EXPECT_EQ(first.values.size(), c.firstSize);
    // One vertex fewer than values, as the first bin gets none: 128 values give 127 vertices.
    EXPECT_EQ(first.vertices.size(), c.firstSize - 1);

    bench.inputs.fftSize = c.secondSize;
    LineFrame second = bench.Frame();
    ASSERT_EQ(bench.Run(stage, second), StageResult::Continue);
    EXPECT_EQ(second.values.size(), c.secondSize);
    EXPECT_EQ(second.vertices.size(), c.secondSize - 1);
    // Reuse counts only if both blocks kept their address; for a changed size it is enough that
    // one of them moved.
    EXPECT_EQ(second.values.data() == first.values.data() && second.vertices.data() == first.vertices.data(),
              c.sameBlocks);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FrameBlocksStageTest,
                         ::testing::Values(BlocksCase{"SmallestSizeKept", 128, 128, true},
                                           BlocksCase{"LargestSizeKept", 16384, 16384, true},
                                           BlocksCase{"SizeChanged", 2048, 4096, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ondavix::fakes
