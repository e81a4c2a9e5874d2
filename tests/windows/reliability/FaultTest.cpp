// Faults around the view: Direct3D that cannot start, audio libraries missing or incomplete,
// channels that vanish while a view reads them, a host window destroyed before Tavorin_Free.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BassEngine.h"
#include "ReliabilityFixture.h"

namespace ondavix::reliability {
namespace {

using namespace std::chrono_literals;

class Faults : public Reliability {};

TEST_F(Faults, ZeroSizeWindowThenAValidSize) {
    HostWindow host(0, 0);
    t_Tavorin_Display view = CreateView(host.Handle());
    ASSERT_NE(view, nullptr) << "the view exists even when Direct3D cannot start";
    t_Tavorin_Params p{};
    EXPECT_EQ(Api().GetParams(view, &p), 0) << "no renderer at 0 x 0: the record has no device to report";
    EXPECT_EQ(RestoreValidParams(view), -1) << "settings need no renderer";
    host.Resize(320, 200);
    EXPECT_EQ(Api().ReAlign(view, host.Handle()), -1);
    EXPECT_TRUE(HasDevice(view));
    EXPECT_EQ(RestoreValidParams(view), -1);
    EXPECT_TRUE(Rendering());
    host.Resize(0, 0);
    EXPECT_EQ(Api().ReAlign(view, host.Handle()), 0) << "no renderer at 0 x 0";
    host.Resize(200, 100);
    EXPECT_EQ(Api().ReAlign(view, host.Handle()), -1);
    EXPECT_TRUE(Rendering());
    EXPECT_EQ(Api().Free(view), -1);
}

TEST_F(Faults, LibraryUnloadedWhileAViewIsOpen) {
    const std::wstring path = DistOndavixPath();
    HostWindow host(320, 200);
    t_Tavorin_Display view = CreateView(host.Handle());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(RestoreValidParams(view), -1);
    ASSERT_TRUE(Rendering());

    library_.reset(); // the host's FreeLibrary, with the view still drawing
    EXPECT_NE(GetModuleHandleW(path.c_str()), nullptr) << "the library stays while its view lives";
    EXPECT_TRUE(Rendering()) << "the view draws on";
    host.Resize(200, 150); // its windows still have their procedures

    // A host that loads it again gets the same library and the same view back.
    library_ = std::make_unique<OndavixLibrary>(path);
    ASSERT_TRUE(library_->Complete());
    EXPECT_EQ(Api().GetChannel(view), 0u);
    EXPECT_EQ(Api().Free(view), -1);

    // With no view left, the host's own FreeLibrary unloads it.
    library_.reset();
    EXPECT_TRUE(PumpUntil([&] { return GetModuleHandleW(path.c_str()) == nullptr; }, 5s))
        << "the library unloads once its last view is freed";
}

// A host that lets go of the library before its last view: that view's Tavorin_Free unloads the
// library. It must return -1 to the host without running library code after the unload, so the
// library is gone the moment the call returns, not at some later moment on another thread.
TEST_F(Faults, LastFreeAfterTheHostLetGoUnloadsTheLibraryOnReturn) {
    const std::wstring path = DistOndavixPath();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (!library_) library_ = std::make_unique<OndavixLibrary>(path);
        ASSERT_TRUE(library_->Complete());
        HostWindow host(320, 200);
        std::vector<t_Tavorin_Display> views;
        for (int i = 0; i <= round; ++i) views.push_back(CreateView(host.Handle()));
        for (t_Tavorin_Display view : views) ASSERT_NE(view, nullptr);
        const t_Tavorin_Free freeView = Api().Free;
        library_.reset();
        for (t_Tavorin_Display view : views) {
            const bool last = view == views.back();
            EXPECT_EQ(freeView(view), -1);
            created_.erase(std::remove(created_.begin(), created_.end(), view), created_.end());
            EXPECT_EQ(GetModuleHandleW(path.c_str()) == nullptr, last)
                << (last ? "the last view's free unloads the library before it returns"
                         : "views left: the library stays");
        }
    }
}

TEST_F(Faults, ChannelsFreedWhileTheViewReadsThem) {
    HostWindow host(400, 300);
    t_Tavorin_Display view = CreateView(host.Handle());
    ASSERT_NE(view, nullptr);
    BassEngine bass;
    ASSERT_TRUE(bass.Bind());
    // The "no sound" device: initialised here, or up already from an earlier case.
    const bool initialised = bass.Init(0, 44100, 0, nullptr, nullptr);
    ASSERT_TRUE(initialised || bass.ErrorGetCode() == kBassErrorAlready) << "BASS error " << bass.ErrorGetCode();
    t_Tavorin_Params channelOnly = ValidParams(view);
    channelOnly.OnNeedFFTData = nullptr;
    ASSERT_EQ(Api().SetParams(view, &channelOnly), -1);

    int freed = 0;
    for (int round = 0; round < 20; ++round) {
        const DWORD stream = bass.PlayingTone();
        ASSERT_NE(stream, 0u);
        EXPECT_EQ(Api().SetChannel(view, stream, -1), -1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5 * (round % 5)));
        EXPECT_TRUE(bass.StreamFree(stream)); // while frames read it
        ++freed;
        PumpMessages();
        EXPECT_EQ(Api().GetChannel(view), stream) << "the stale handle stays bound";
        if (round % 5 == 0) {
            t_Tavorin_Params resized = channelOnly;
            resized.BASSFFTFlag = 0x80000000u + static_cast<std::uint32_t>(round % 8);
            EXPECT_EQ(Api().SetParams(view, &resized), -1) << "re-binding a stale handle is no failure";
        }
    }
    // The whole engine goes away under a bound, playing channel.
    const DWORD last = bass.PlayingTone();
    EXPECT_EQ(Api().SetChannel(view, last, -1), -1);
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(bass.Free());
    ++freed;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(RestoreValidParams(view), -1);
    EXPECT_TRUE(Rendering());
    std::printf("[faults] %d channels freed under a reading view\n", freed);
    EXPECT_EQ(Api().Free(view), -1);
}

TEST_F(Faults, HostWindowDestroyedBeforeFree) {
    for (const bool callsInBetween : {false, true}) {
        SCOPED_TRACE(callsInBetween ? "exports called on the orphaned view" : "freed at once");
        auto host = std::make_unique<HostWindow>(320, 200);
        t_Tavorin_Display view = CreateView(host->Handle());
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(RestoreValidParams(view), -1);
        ASSERT_TRUE(Rendering());
        const HWND gone = host->Handle();
        host.reset(); // destroys the host window and with it the view's windows
        CallsWithin(200ms);
        if (callsInBetween) {
            t_Tavorin_Params p{};
            EXPECT_EQ(Api().GetParams(view, &p), 0) << "the renderer went with the windows: no device to report";
            EXPECT_EQ(Api().SetParams(view, &p), 0) << "the caption labels are gone";
            EXPECT_EQ(Api().ReAlign(view, gone), 0) << "a destroyed window has no client area";
            EXPECT_EQ(Api().ReInitialize(view), 0) << "no window to draw in";
            // The channel is stored first; the caption refresh after it fails on labels that are gone.
            EXPECT_EQ(Api().SetChannel(view, 7, -1), 0);
            EXPECT_EQ(Api().GetChannel(view), 7u);
        }
        EXPECT_EQ(Api().Free(view), -1);
        EXPECT_EQ(Api().Free(view), 0);
    }
    // The library is still fit for new views.
    HostWindow host(320, 200);
    t_Tavorin_Display view = CreateView(host.Handle());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(RestoreValidParams(view), -1);
    EXPECT_TRUE(Rendering());
    EXPECT_EQ(Api().Free(view), -1);
}


} // namespace
} // namespace ondavix::reliability
