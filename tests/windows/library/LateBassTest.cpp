// A host that sets its audio up on demand: Ondavix.dll beside the program with no bass.dll there, a
// view made at start-up, and only then bass.dll loaded from the host's own lib folder, a stream
// played and bound. The view must bind that library when the channel is bound. Runs in a process
// and folder of its own: no bass.dll may be loaded before, or found beside the library.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

#include "../common/SineStream.h"
#include "HostWindow.h"
#include "HostsOwnBass.h"
#include "ViewReadings.h"
#include "OndavixLibrary.h"

namespace ondavix::test {
namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

TEST(LateBassHost, ALibraryLoadedAfterTheFirstViewIsBoundWithTheChannel) {
    ASSERT_EQ(GetModuleHandleW(L"bass.dll"), nullptr) << "this process already holds a bass.dll";
    ASSERT_EQ(GetFileAttributesW((ProgramDirectory() + L"bass.dll").c_str()), INVALID_FILE_ATTRIBUTES)
        << "a bass.dll lies beside the library";

    OndavixLibrary library(ProgramDirectory() + L"Ondavix.dll");
    ASSERT_TRUE(library.Complete());
    HostWindow host(kWidth, kHeight);
    t_Tavorin_CreateParams create{};
    create.ParentWindow = host.Handle();
    create.Antialiasing = 4;
    t_Tavorin_Display view = library.Api().Create(&create);
    ASSERT_NE(view, nullptr);
    PumpMessages();

    {
        // The host's audio, set up after the view: a 22050 Hz stream of a 1 kHz tone, playing.
        HostsOwnBass bass(ProgramDirectory() + L"lib\\bass.dll");
        ASSERT_TRUE(bass.Complete()) << "no engine copy in the host's lib folder";
        ASSERT_TRUE(bass.Init(0, 44100, 0, nullptr, nullptr));
        SineStream sine;
        sine.rate = 22050;
        const HSTREAM stream = bass.StreamCreate(22050, 2, BASS_SAMPLE_FLOAT, SineStreamProc, &sine);
        ASSERT_NE(stream, 0u);
        ASSERT_TRUE(bass.ChannelPlay(stream, FALSE));

        ASSERT_EQ(library.Api().SetChannel(view, stream, -1), -1);
        // Half of 22050 Hz at the right end, where an unbound view shows half of its 48 kHz default.
        const std::vector<std::string> captions = FrequencyTexts(host.Handle());
        ASSERT_FALSE(captions.empty());
        EXPECT_EQ(captions.back(), "11 KHz");
        // The tone rises out of the line: the view reads the host's channel.
        double loudest = -1000.0;
        EXPECT_TRUE(PumpUntil(
            [&] {
                loudest = LoudestLevel(library.Api().GetValueAt, view, host.Handle());
                return loudest > -100.0; // a flat line reads -200 dB everywhere
            },
            std::chrono::seconds(20)))
            << "the line stayed flat; loudest point " << loudest << " dB";

        EXPECT_EQ(library.Api().Free(view), -1);
        PumpMessages();
        bass.StreamFree(stream);
        bass.Free();
    }
}

} // namespace
} // namespace ondavix::test
