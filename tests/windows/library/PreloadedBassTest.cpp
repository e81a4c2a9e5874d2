// A host that loaded bass.dll itself, from a folder of its own, before the library binds it: the
// view must call that same copy, or the host's channel handles mean nothing to it. Runs in a
// process of its own: no other bass.dll may be loaded before, and the engine's stays loaded after.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "HostWindow.h"
#include "HostsOwnBass.h"
#include "ViewReadings.h"
#include "OndavixLibrary.h"

namespace {

using ondavix::test::FrequencyTexts;
using ondavix::test::HostsOwnBass;
using ondavix::test::HostWindow;
using ondavix::test::OndavixLibrary;

// The engine's bass.dll, copied at build time into a folder the library never searches.
std::wstring HostsOwnBassPath() { return ondavix::test::ProgramDirectory() + L"preloaded\\bass.dll"; }

TEST(PreloadedBassHost, TheViewReadsTheHostsOwnCopyOfBass) {
    ASSERT_EQ(GetModuleHandleW(L"bass.dll"), nullptr) << "this process already holds a bass.dll";
    HostsOwnBass bass(HostsOwnBassPath());
    ASSERT_TRUE(bass.Complete()) << "no engine copy at the host's own place";
    ASSERT_TRUE(bass.Init(0, 44100, 0, nullptr, nullptr));
    // Only the host's copy knows this stream; its rate shows in the captions.
    const HSTREAM stream = bass.StreamCreate(44100, 2, BASS_SAMPLE_FLOAT, STREAMPROC_PUSH, nullptr);
    ASSERT_NE(stream, 0u);

    {
        OndavixLibrary library(ondavix::test::DistOndavixPath());
        ASSERT_TRUE(library.Complete());
        HostWindow host(400, 300);
        t_Tavorin_CreateParams create{};
        create.ParentWindow = host.Handle();
        create.Antialiasing = 4;
        t_Tavorin_Display view = library.Api().Create(&create);
        ASSERT_NE(view, nullptr);

        EXPECT_EQ(library.Api().SetChannel(view, stream, -1), -1);
        // 44100 Hz from the stream; a second copy of bass.dll would not know it and give 48000.
        EXPECT_EQ(FrequencyTexts(host.Handle()),
                  (std::vector<std::string>{"918 Hz", "2.75 KHz", "5.5 KHz", "11 KHz", "16.5 KHz", "22 KHz"}));
        const std::wstring distBass = ondavix::test::DistDirectory() + L"\\bass.dll";
        EXPECT_EQ(GetModuleHandleW(distBass.c_str()), nullptr) << "the library loaded a second copy";

        EXPECT_EQ(library.Api().Free(view), -1);
        ondavix::test::PumpMessages();
    }
    // The library lets go of itself on a pool thread once its last view is gone. (The engine's
    // bass.dll pins itself while its threads may run, so it stays whatever references remain.)
    const std::wstring ondavixPath = ondavix::test::DistOndavixPath();
    EXPECT_TRUE(ondavix::test::PumpUntil([&] { return GetModuleHandleW(ondavixPath.c_str()) == nullptr; },
                                         std::chrono::seconds(10)))
        << "Ondavix.dll stayed loaded";
    bass.StreamFree(stream);
    bass.Free();
}

} // namespace
