#include "SampleHistory.h"
#include "SampleConvert.h"
#include "FftMagnitudes.h"
#include "TestSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using bassengine::SampleHistory;
using bassengine::TestSignal;
using bassengine::TestSignalKind;

TEST(SampleHistory, KeepsTheNewestFramesAcrossWrapAround)
{
    SampleHistory history(2, 8);
    std::vector<float> frames;
    for (int i = 0; i < 13; ++i)
        frames.insert(frames.end(), {static_cast<float>(i), static_cast<float>(-i)});
    history.append(frames.data(), 5);
    history.append(frames.data() + 10, 8); // 13 frames in all, the ring holds 5..12
    EXPECT_EQ(history.size(), 8u);

    std::vector<float> out(8, -99.0f);
    ASSERT_EQ(history.copyNewest(out.data(), 3), 3u);
    EXPECT_EQ(out[0], 10.0f);
    EXPECT_EQ(out[5], -12.0f);

    ASSERT_EQ(history.copyNewest(out.data(), 2, 4), 2u); // ends 4 frames before the newest
    EXPECT_EQ(out[0], 7.0f);
    EXPECT_EQ(out[2], 8.0f);

    std::vector<float> all(40, -99.0f);
    EXPECT_EQ(history.copyNewest(all.data(), 20, 6), 2u); // only 5 and 6 are that old
    EXPECT_EQ(all[0], 5.0f);
    EXPECT_EQ(all[2], 6.0f);
    EXPECT_EQ(all[4], -99.0f);
    EXPECT_EQ(history.copyNewest(all.data(), 4, 8), 0u);
}

TEST(SampleHistory, AnAppendLargerThanTheRingKeepsItsEnd)
{
    SampleHistory history(1, 4);
    const std::vector<float> frames{1, 2, 3, 4, 5, 6};
    history.append(frames.data(), frames.size());
    std::vector<float> out(4);
    ASSERT_EQ(history.copyNewest(out.data(), 4), 4u);
    EXPECT_EQ(out, (std::vector<float>{3, 4, 5, 6}));
}

TEST(SampleConvert, SixteenBitSamplesSurviveTheRoundTrip)
{
    const std::vector<std::int16_t> original{0, 1, -1, 32767, -32768, 12345, -2222};
    std::vector<float> floats(original.size());
    bassengine::nativeToFloat(original.data(), false, original.size(), floats.data());
    EXPECT_EQ(floats[4], -1.0f);
    std::vector<std::int16_t> back(original.size());
    bassengine::floatToNative(floats.data(), floats.size(), false, back.data());
    EXPECT_EQ(back, original);
    const float loud[] = {1.5f, -1.5f};
    std::int16_t clipped[2];
    bassengine::floatToNative(loud, 2, false, clipped);
    EXPECT_EQ(clipped[0], 32767);
    EXPECT_EQ(clipped[1], -32768);
}

TEST(TestSignal, IsTheSameWhateverTheBlockSizes)
{
    for (TestSignalKind kind : {TestSignalKind::Tones, TestSignalKind::Sweep}) {
        TestSignal whole(kind, 44100);
        TestSignal pieces(kind, 44100);
        std::vector<float> a(3000 * 2), b(3000 * 2);
        whole.generate(a.data(), 3000, 2);
        std::size_t done = 0;
        for (std::size_t block : {1u, 7u, 441u, 1000u, 1551u}) {
            pieces.generate(b.data() + done * 2, block, 2);
            done += block;
        }
        EXPECT_EQ(a, b);
        EXPECT_EQ(pieces.framesGenerated(), 3000u);
    }
}

TEST(TestSignal, TonesShowTheirThreePeaks)
{
    constexpr std::size_t size = 8192;
    TestSignal tones(TestSignalKind::Tones, 44100);
    std::vector<float> mono(size);
    tones.generate(mono.data(), size, 1);
    std::vector<float> magnitudes(size / 2);
    bassengine::computeSpectrum(mono.data(), size, 1, size, magnitudes.data());
    for (double hz : {440.0, 1000.0, 5000.0}) {
        const auto bin = static_cast<std::size_t>(hz * size / 44100.0 + 0.5);
        const float local = *std::max_element(magnitudes.begin() + static_cast<long>(bin) - 2, magnitudes.begin() + static_cast<long>(bin) + 3);
        EXPECT_GT(local, 0.05f) << hz;
    }
    EXPECT_LT(magnitudes[size / 4], 1e-3f); // nothing near 11 kHz
}

} // namespace
