// Binding of the BASS libraries against stand-in libraries built for the test: a complete bass.dll,
// one that lacks its last entry point, and a folder with none.
#include <gtest/gtest.h>

#include "audio/BassBinding.h"

namespace {

using ondavix::BassBinding;

std::wstring StandIn(const wchar_t* variant) { return std::wstring(STANDIN_DIR) + L"\\" + variant + L"\\"; }

TEST(BassBinding, BindsACompleteLibraryAndOnlyIt) {
    BassBinding binding({StandIn(L"full")});
    binding.LoadAll();
    const auto& api = binding.Api();
    EXPECT_TRUE(api.BASSLoaded);
    EXPECT_FALSE(api.BASSmixLoaded);
    EXPECT_FALSE(api.BASSWASAPILoaded);
    ASSERT_NE(api.BASS_ChannelBytes2Seconds, nullptr);
    EXPECT_DOUBLE_EQ(api.BASS_ChannelBytes2Seconds(1, 352800), 1.0) << "stdcall arguments arrive intact";
    EXPECT_EQ(api.BASS_ErrorGetCode(), 5);
    EXPECT_EQ(api.BASS_Mixer_ChannelGetData, nullptr);

    EXPECT_TRUE(binding.UnloadBASS());
    EXPECT_FALSE(binding.Api().BASSLoaded);
    EXPECT_FALSE(binding.UnloadBASS()) << "nothing left to free";
}

TEST(BassBinding, FreesALibraryThatLacksAnEntryPoint) {
    BassBinding binding({StandIn(L"partial")});
    EXPECT_FALSE(binding.LoadBASS());
    const auto& api = binding.Api();
    EXPECT_FALSE(api.BASSLoaded);
    EXPECT_EQ(api.BASS_ChannelGetInfo, nullptr);
    EXPECT_EQ(api.BASS_ChannelSetAttribute, nullptr);
    EXPECT_EQ(GetModuleHandleW((StandIn(L"partial") + L"bass.dll").c_str()), nullptr) << "library not freed";
}

TEST(BassBinding, WithoutLibrariesEveryFlagStaysFalse) {
    BassBinding binding({StandIn(L"none"), L""});
    binding.LoadAll();
    EXPECT_FALSE(binding.Api().BASSLoaded);
    EXPECT_FALSE(binding.Api().BASSmixLoaded);
    EXPECT_FALSE(binding.Api().BASSWASAPILoaded);
    binding.UnloadAll(); // nothing to do, nothing fails
}

// A host that loaded bass.dll itself made its channels with that copy: it is taken before any
// folder is searched, and the binding frees only the reference it took.
TEST(BassBinding, TakesTheCopyTheProcessHasLoadedBeforeSearching) {
    ASSERT_EQ(GetModuleHandleW(L"bass.dll"), nullptr) << "this process already holds a bass.dll";
    const std::wstring hostsCopy = StandIn(L"full") + L"bass.dll";
    const HMODULE host = LoadLibraryW(hostsCopy.c_str());
    ASSERT_NE(host, nullptr);
    {
        BassBinding binding({StandIn(L"partial")});
        EXPECT_TRUE(binding.LoadBASS()) << "the folders were searched first";
        EXPECT_EQ(binding.Api().BASS_ErrorGetCode, reinterpret_cast<decltype(binding.Api().BASS_ErrorGetCode)>(
                                                       reinterpret_cast<void*>(GetProcAddress(host, "BASS_ErrorGetCode"))));
        EXPECT_TRUE(binding.UnloadBASS());
        EXPECT_EQ(GetModuleHandleW(hostsCopy.c_str()), host) << "the binding freed the host's own reference";
        EXPECT_EQ(GetModuleHandleW((StandIn(L"partial") + L"bass.dll").c_str()), nullptr);
    }
    FreeLibrary(host);
    EXPECT_EQ(GetModuleHandleW(hostsCopy.c_str()), nullptr) << "the binding kept a reference of its own";
}

TEST(BassBinding, SearchesTheGivenFoldersInOrder) {
    BassBinding binding({StandIn(L"none"), StandIn(L"partial"), StandIn(L"full")});
    // The first folder that has the file decides: a broken library is not replaced by a later one.
    EXPECT_FALSE(binding.LoadBASS());
    BassBinding skipping({StandIn(L"none"), StandIn(L"full")});
    EXPECT_TRUE(skipping.LoadBASS());
}

} // namespace
