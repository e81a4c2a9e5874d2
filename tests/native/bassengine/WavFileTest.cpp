#include "WavFile.h"

#include "WavBuilder.h"

#include <gtest/gtest.h>

namespace {

using bassengine::parseWav;
using bassengine::WavError;
using bassengine::WavLayout;
using bassengine_test::makeWav;
using bassengine_test::WavSpec;

TEST(WavFile, ReadsTheFormatsItSupports)
{
    struct Case {
        const char* name;
        WavSpec wav;
        bool isFloat;
    };
    const Case cases[] = {
        {"16-bit mono", {1, 1, 1, 22050, 16, false}, false},
        {"16-bit stereo", {1, 1, 2, 44100, 16, false}, false},
        {"float stereo", {3, 3, 2, 48000, 32, false}, true},
        {"float mono after a chunk of odd size", {3, 3, 1, 44100, 32, true}, true},
        {"extensible 16-bit", {0xFFFE, 1, 2, 44100, 16, false}, false},
        {"extensible float", {0xFFFE, 3, 2, 96000, 32, false}, true},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> data(c.wav.channels * c.wav.bits / 8 * 10, 0);
        const auto file = makeWav(c.wav, data);
        const auto result = parseWav(file);
        ASSERT_TRUE(std::holds_alternative<WavLayout>(result)) << c.name;
        const auto& layout = std::get<WavLayout>(result);
        EXPECT_EQ(layout.sampleRate, c.wav.rate) << c.name;
        EXPECT_EQ(layout.channels, c.wav.channels) << c.name;
        EXPECT_EQ(layout.isFloat, c.isFloat) << c.name;
        EXPECT_EQ(layout.dataBytes, data.size()) << c.name;
        EXPECT_EQ(layout.dataOffset, file.size() - data.size()) << c.name;
    }
}

TEST(WavFile, RejectsWhatIsNotWaveOrNotSupported)
{
    const std::vector<std::uint8_t> samples(40, 0);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        WavError error;
    };
    std::vector<std::uint8_t> noData = makeWav({}, samples);
    noData.resize(36); // cut before the data chunk
    std::vector<std::uint8_t> notRiff = makeWav({}, samples);
    notRiff[0] = 'X';
    const Case cases[] = {
        {"empty", {}, WavError::NotWave},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}, WavError::NotWave},
        {"not RIFF", notRiff, WavError::NotWave},
        {"no data chunk", noData, WavError::NotWave},
        {"24-bit", makeWav({1, 1, 2, 44100, 24, false}, samples), WavError::UnsupportedFormat},
        {"24-bit", makeWav({1, 1, 2, 44100, 24, false}, samples), WavError::UnsupportedFormat},
        {"ADPCM", makeWav({2, 2, 2, 44100, 16, false}, samples), WavError::UnsupportedFormat},
        {"no channels", makeWav({1, 1, 0, 44100, 16, false}, samples), WavError::UnsupportedFormat},
    };
    for (const Case& c : cases) {
        const auto result = parseWav(c.file);
        ASSERT_TRUE(std::holds_alternative<WavError>(result)) << c.name;
        EXPECT_EQ(std::get<WavError>(result), c.error) << c.name;
    }
}

TEST(WavFile, ClipsADataChunkLongerThanTheFileToWholeFrames)
{
    auto file = makeWav({}, std::vector<std::uint8_t>(40, 0));
    file.resize(file.size() - 3); // 37 bytes left: 9 stereo 16-bit frames
    const auto result = parseWav(file);
    ASSERT_TRUE(std::holds_alternative<WavLayout>(result));
    EXPECT_EQ(std::get<WavLayout>(result).dataBytes, 36u);
}

} // namespace
