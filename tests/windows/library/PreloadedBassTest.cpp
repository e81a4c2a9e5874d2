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
#include "OndavixLibrary.h"
#include "bassengine/bass.h"

namespace {

using ondavix::test::HostWindow;
using ondavix::test::OndavixLibrary;

std::wstring ProgramDirectory() {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring full(path, n);
    return full.substr(0, full.find_last_of(L"\\/") + 1);
}

// The engine's bass.dll, copied at build time into a folder the library never searches.
std::wstring HostsOwnBassPath() { return ProgramDirectory() + L"preloaded\\bass.dll"; }

// The host's copy of BASS, bound by hand as such a host does.
struct HostBass {
    explicit HostBass(const std::wstring& path) : module(LoadLibraryW(path.c_str())) {
        if (!module) return;
        Bind("BASS_Init", Init);
        Bind("BASS_Free", Free);
        Bind("BASS_StreamCreate", StreamCreate);
        Bind("BASS_StreamFree", StreamFree);
    }
    ~HostBass() {
        if (module) FreeLibrary(module);
    }
    HostBass(const HostBass&) = delete;
    HostBass& operator=(const HostBass&) = delete;
    bool Complete() const { return module && Init && Free && StreamCreate && StreamFree; }

    template <typename Slot>
    void Bind(const char* name, Slot& slot) {
        slot = reinterpret_cast<Slot>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }

    HMODULE module = nullptr;
    decltype(&BASS_Init) Init = nullptr;
    decltype(&BASS_Free) Free = nullptr;
    decltype(&BASS_StreamCreate) StreamCreate = nullptr;
    decltype(&BASS_StreamFree) StreamFree = nullptr;
};

// The frequency captions' texts, left to right: the labels on the lowest row of the view.
std::vector<std::string> FrequencyTexts(HWND host) {
    const HWND view = FindWindowExW(host, nullptr, L"TTavorin", nullptr);
    std::vector<std::pair<RECT, std::string>> labels;
    int bottom = -1;
    for (HWND label = FindWindowExW(view, nullptr, L"TLabel", nullptr); label;
         label = FindWindowExW(view, label, L"TLabel", nullptr)) {
        RECT r{};
        GetWindowRect(label, &r);
        MapWindowPoints(HWND_DESKTOP, view, reinterpret_cast<POINT*>(&r), 2);
        bottom = std::max<int>(bottom, r.top);
        char text[64] = {};
        GetWindowTextA(label, text, sizeof text);
        labels.emplace_back(r, text);
    }
    std::vector<std::pair<int, std::string>> row;
    for (auto& [r, text] : labels) {
        if (r.top == bottom) row.emplace_back(r.left, text);
    }
    std::sort(row.begin(), row.end());
    std::vector<std::string> texts;
    for (auto& [left, text] : row) texts.push_back(text);
    return texts;
}

TEST(PreloadedBassHost, TheViewReadsTheHostsOwnCopyOfBass) {
    ASSERT_EQ(GetModuleHandleW(L"bass.dll"), nullptr) << "this process already holds a bass.dll";
    HostBass bass(HostsOwnBassPath());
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
