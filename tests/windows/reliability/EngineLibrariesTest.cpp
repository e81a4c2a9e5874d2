// Ondavix.dll beside missing, incomplete or inert audio libraries: the view works without them.
// A process of its own: a bass.dll the process holds already is bound before any folder is
// searched, and the engine's libraries stay loaded once a test has used them.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ReliabilityFixture.h"

namespace ondavix::reliability {
namespace {

using namespace std::chrono_literals;

// A copy of Ondavix.dll in a folder of its own, next to a given set of audio libraries.
class LibraryFolder {
public:
    explicit LibraryFolder(const wchar_t* name) {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        dir_ = std::filesystem::path(temp) / (std::wstring(L"ondavix-reliability-") + name + L"-" +
                                              std::to_wstring(GetCurrentProcessId()));
        std::filesystem::create_directories(dir_);
        std::filesystem::copy_file(DistOndavixPath(), dir_ / L"Ondavix.dll",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    ~LibraryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    void Add(const std::wstring& file, const wchar_t* as) {
        std::filesystem::copy_file(file, dir_ / as, std::filesystem::copy_options::overwrite_existing);
    }
    std::wstring Ondavix() const { return (dir_ / L"Ondavix.dll").wstring(); }

private:
    std::filesystem::path dir_;
};

// Without the fixture's library: each case loads its own copy of Ondavix.dll.
TEST(EngineLibraries, MissingOrIncompleteLeaveTheViewWorking) {
    ASSERT_EQ(GetModuleHandleW(L"bass.dll"), nullptr) << "this process already holds a bass.dll";
    const std::wstring standIn = STANDIN_DIR;
    struct Setup {
        const wchar_t* name;
        std::wstring bass; // empty: no bass.dll
    };
    const Setup setups[] = {
        {L"none", L""},
        {L"incomplete", standIn + L"\\partial\\bass.dll"},
        {L"inert", standIn + L"\\full\\bass.dll"},
    };
    for (const Setup& setup : setups) {
        SCOPED_TRACE(std::string(setup.name, setup.name + wcslen(setup.name)));
        LibraryFolder folder(setup.name);
        if (!setup.bass.empty()) folder.Add(setup.bass, L"bass.dll");
        {
            OndavixLibrary library(folder.Ondavix());
            ASSERT_TRUE(library.Loaded()) << "error " << GetLastError();
            ASSERT_TRUE(library.Complete());
            const OndavixExports& api = library.Api();
            HostWindow host(320, 200);
            t_Tavorin_CreateParams create{};
            create.ParentWindow = host.Handle();
            create.Antialiasing = 4;
            t_Tavorin_Display view = api.Create(&create);
            ASSERT_NE(view, nullptr);
            // Freed before the library goes, also when an assertion below ends the case early.
            const std::unique_ptr<void, std::function<void(void*)>> freeLater(view, [&api](void* v) { api.Free(v); });
            for (std::uint32_t channel : {1u, 254u, 255u, 0x12345u, 0u}) {
                EXPECT_EQ(api.SetChannel(view, channel, channel == 255u ? 0 : -1), -1);
                EXPECT_EQ(api.GetChannel(view), channel);
                ondavix::test::PumpMessages();
            }
            t_Tavorin_Params p{};
            ASSERT_EQ(api.GetParams(view, &p), -1);
            p.OnNeedFFTData = CallbackFor(CallbackBehaviour::Tone);
            p.BASSFFTFlag = 0x80000006u;
            EXPECT_EQ(api.SetParams(view, &p), -1);
            const std::uint64_t before = CallbackCallsFor(view);
            EXPECT_TRUE(PumpUntil([&] { return CallbackCallsFor(view) > before + 2; }, 5s)) << "the view draws";
            EXPECT_EQ(api.ReInitialize(view), -1);
            EXPECT_EQ(api.Free(view), -1);
        }
        std::printf("[faults] audio libraries %ls: view created, bound, drawn, freed\n", setup.name);
    }
}

} // namespace
} // namespace ondavix::reliability
