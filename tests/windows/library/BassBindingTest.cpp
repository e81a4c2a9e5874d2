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

TEST(BassBinding, SearchesTheGivenFoldersInOrder) {
    BassBinding binding({StandIn(L"none"), StandIn(L"partial"), StandIn(L"full")});
    // The first folder that has the file decides: a broken library is not replaced by a later one.
    EXPECT_FALSE(binding.LoadBASS());
    BassBinding skipping({StandIn(L"none"), StandIn(L"full")});
    EXPECT_TRUE(skipping.LoadBASS());
}

} // namespace
