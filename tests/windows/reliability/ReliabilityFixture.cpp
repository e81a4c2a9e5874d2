#include "ReliabilityFixture.h"

#include <cstdlib>
#include <thread>

namespace ondavix::reliability {

using namespace std::chrono_literals;

bool SoakRun() {
    const char* soak = std::getenv("ONDAVIX_SOAK");
    return soak && *soak && *soak != '0';
}

RunSizes Sizes() {
    if (SoakRun()) return RunSizes{1000, 16, 300, 60s, 3000};
    // 40 life cycles: enough for the life-cycle bound to catch a leak of 1 MB a cycle.
    return RunSizes{40, 4, 6, 3s, 60};
}

void Reliability::SetUp() {
    // The values-count watch is process-wide: each case watches its own frames only.
    ResetValuesCountWatch();
    library_ = std::make_unique<OndavixLibrary>(DistOndavixPath());
    ASSERT_TRUE(library_->Loaded()) << "cannot load Ondavix.dll, error " << GetLastError();
    ASSERT_TRUE(library_->Complete());
}

void Reliability::TearDown() {
    // Freed handles are refused, so freeing every handle once more is harmless.
    if (library_ && library_->Complete()) {
        for (t_Tavorin_Display view : created_) Api().Free(view);
    }
    PumpMessages();
}

t_Tavorin_Display Reliability::CreateView(HWND host, std::uint32_t antialiasing) {
    t_Tavorin_CreateParams params{};
    params.ParentWindow = host;
    params.Antialiasing = antialiasing;
    t_Tavorin_Display view = Api().Create(&params);
    if (view) created_.push_back(view);
    PumpMessages();
    return view;
}

t_Tavorin_Params Reliability::ValidParams(t_Tavorin_Display view) {
    t_Tavorin_Params p{};
    Api().GetParams(view, &p);
    p.GFXZoom = 1.0;
    p.GFXScroll = 0.0;
    p.GFXAmplitude = 1.0;
    p.ShowText = -1;
    p.FontSize = 8;
    p.FontColor = 0x00FFFFFF;
    p.CustomSampleRate = 0;
    p.OnNeedFFTData = CallbackFor(CallbackBehaviour::Tone);
    p.SpectrumColor = 0;
    p.BorderStyle = 0;
    p.BASSFFTFlag = 0x80000004u;
    return p;
}

std::int32_t Reliability::RestoreValidParams(t_Tavorin_Display view) {
    const t_Tavorin_Params p = ValidParams(view);
    return Api().SetParams(view, &p);
}

std::uint64_t Reliability::CallsWithin(std::chrono::milliseconds window) {
    const std::uint64_t before = CallbackCalls();
    const auto end = std::chrono::steady_clock::now() + window;
    while (std::chrono::steady_clock::now() < end) {
        PumpMessages();
        std::this_thread::sleep_for(5ms);
    }
    return CallbackCalls() - before;
}

bool Reliability::Rendering(std::chrono::milliseconds timeout) {
    // The first frames of a new device compile its shaders, which takes seconds on a loaded
    // machine under software rendering: wait for two calls, with a generous timeout.
    const std::uint64_t before = CallbackCalls();
    return PumpUntil([&] { return CallbackCalls() >= before + 2; }, timeout);
}

bool Reliability::HasDevice(t_Tavorin_Display view) {
    t_Tavorin_Params p{};
    return Api().GetParams(view, &p) == -1 && p.Device != nullptr && p.DeviceContext != nullptr;
}

std::int64_t SettleThreads(std::int64_t limit, std::chrono::milliseconds timeout) {
    std::int64_t threads = MeasureProcessResources().threads;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (threads > limit && std::chrono::steady_clock::now() < end) {
        PumpMessages();
        std::this_thread::sleep_for(20ms);
        threads = MeasureProcessResources().threads;
    }
    return threads;
}

} // namespace ondavix::reliability
