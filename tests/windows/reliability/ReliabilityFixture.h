#pragma once
// Shared by the reliability tests: the DLL of this build, host windows, a view with valid settings
// and a counting callback, and the run sizes (short by default, full with ONDAVIX_SOAK=1).
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <memory>
#include <vector>

#include "../library/HostWindow.h"
#include "../library/OndavixLibrary.h"
#include "HostCallbacks.h"
#include "ProcessResources.h"

namespace ondavix::reliability {

using ondavix::test::DistOndavixPath;
using ondavix::test::HostWindow;
using ondavix::test::OndavixExports;
using ondavix::test::OndavixLibrary;
using ondavix::test::PumpMessages;
using ondavix::test::PumpUntil;

// Run sizes. The default keeps the whole program within a few minutes on a loaded machine under
// Wine; ONDAVIX_SOAK=1 runs the full counts.
struct RunSizes {
    int lifeCycles;
    int viewsAtOnce;
    int reAligns;
    std::chrono::milliseconds hostThreadHammer;
    int fftSizeChanges;
};
bool SoakRun();
RunSizes Sizes();

class Reliability : public ::testing::Test {
protected:
    void SetUp() override;
    // Frees the views a failed assertion left behind: the library must not be unloaded under a
    // running render thread.
    void TearDown() override;

    const OndavixExports& Api() const { return library_->Api(); }

    // A view in host with the given multisample level, messages pumped.
    t_Tavorin_Display CreateView(HWND host, std::uint32_t antialiasing = 4);
    // The view's record with default settings and the counting tone callback.
    t_Tavorin_Params ValidParams(t_Tavorin_Display view);
    // Applies ValidParams; the result of Tavorin_SetParams.
    std::int32_t RestoreValidParams(t_Tavorin_Display view);
    // Callback calls within the window, messages pumped meanwhile.
    std::uint64_t CallsWithin(std::chrono::milliseconds window);
    // Callback calls keep coming (the render thread draws): two calls within the timeout.
    bool Rendering(std::chrono::milliseconds timeout = std::chrono::seconds(15));
    bool HasDevice(t_Tavorin_Display view);

    std::unique_ptr<OndavixLibrary> library_;
    std::vector<t_Tavorin_Display> created_;
};

// Waits until the thread count falls to at most limit (threads of ended views go away shortly
// after they are joined under Wine); returns the last count.
std::int64_t SettleThreads(std::int64_t limit, std::chrono::milliseconds timeout = std::chrono::seconds(5));

} // namespace ondavix::reliability
