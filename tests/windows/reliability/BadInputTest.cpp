// Bad input through the eight exports: every record field at its boundaries, channel values, and
// callbacks that misbehave. Each case gives the result the interface names, the host keeps
// running, and once the input is valid again the view draws again (after a re-initialisation
// where a failed frame has ended its render thread).
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ReliabilityFixture.h"

namespace ondavix::reliability {
namespace {

using namespace std::chrono_literals;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

enum class Result { Success, Failure };
// What the render thread does after the case: draws on, or stops after a failed frame until the
// view is re-initialised (the documented reaction to a failing frame).
enum class Aftermath { KeepsRendering, StopsUntilReInitialize };

struct FieldCase {
    std::string name;
    std::function<void(t_Tavorin_Params&)> change;
    Result result;
    Aftermath after;
    // Checks on the record read back right after the case.
    std::function<void(const t_Tavorin_Params&)> check = nullptr;
    // The field takes effect at the next layout: re-initialise with it once, with this result.
    std::optional<Result> reInitialize = std::nullopt;
};

std::int32_t Expected(Result r) { return r == Result::Success ? -1 : 0; }

std::vector<FieldCase> RecordCases() {
    std::vector<FieldCase> cases;
    // Zoom, scroll and amplitude: 0, negative, NaN, infinity and huge.
    const std::vector<std::pair<const char*, double>> floats = {
        {"0", 0.0}, {"-1", -1.0}, {"NaN", kNaN}, {"+inf", kInf}, {"-inf", -kInf}, {"1e300", 1e300}, {"-1e300", -1e300}};
    for (auto [label, v] : floats) {
        // Zoom 0 makes the frequency captions divide by zero, and a zoom or scroll that is not
        // finite gives them no frequency: failures. The frame itself only draws the line off the
        // picture (its visible range is clamped), so rendering goes on.
        const Result zoom = v == 0.0 || !std::isfinite(v) ? Result::Failure : Result::Success;
        cases.push_back({std::string("GFXZoom ") + label, [v](t_Tavorin_Params& p) { p.GFXZoom = v; }, zoom,
                         Aftermath::KeepsRendering});
        // At zoom 1 a finite scroll multiplies zero and changes nothing.
        cases.push_back({std::string("GFXScroll ") + label, [v](t_Tavorin_Params& p) { p.GFXScroll = v; },
                         std::isfinite(v) ? Result::Success : Result::Failure, Aftermath::KeepsRendering});
        // A negative amplitude has no logarithm (captions fail) and no fourth root (the frame
        // fails); a huge finite one overflows the line's float heights (the frame fails). NaN and
        // infinity give no level (captions fail), but their heights are no float overflow: the
        // frame draws them (off the picture) and rendering goes on.
        Result amplitude = Result::Success;
        Aftermath amplitudeAfter = Aftermath::KeepsRendering;
        if (v < 0.0) {
            amplitude = Result::Failure;
            amplitudeAfter = Aftermath::StopsUntilReInitialize;
        } else if (v == 1e300) {
            amplitudeAfter = Aftermath::StopsUntilReInitialize;
        } else if (!std::isfinite(v)) {
            amplitude = Result::Failure;
        }
        cases.push_back({std::string("GFXAmplitude ") + label, [v](t_Tavorin_Params& p) { p.GFXAmplitude = v; },
                         amplitude, amplitudeAfter});
    }
    for (std::int32_t size : {0, -1, INT_MIN}) {
        cases.push_back({"FontSize " + std::to_string(size), [size](t_Tavorin_Params& p) { p.FontSize = size; },
                         Result::Success, Aftermath::KeepsRendering,
                         [](const t_Tavorin_Params& back) { EXPECT_EQ(back.FontSize, 8) << "ignored"; }});
    }
    // Laid out with the font, the view may have no room left for its panel: from 72 points up the
    // caption margins leave the 400 x 300 view no 3D area, and re-initialising builds no renderer.
    // The valid record and the re-initialisation after the case bring it back drawing.
    for (std::int32_t size : {1, 72, 300, 1000}) {
        cases.push_back({"FontSize " + std::to_string(size) + " laid out",
                         [size](t_Tavorin_Params& p) { p.FontSize = size; }, Result::Success, Aftermath::KeepsRendering,
                         [size](const t_Tavorin_Params& back) { EXPECT_EQ(back.FontSize, size); },
                         size < 72 ? Result::Success : Result::Failure});
    }
    for (std::int32_t style : {2, -1, INT_MIN, INT_MAX}) {
        cases.push_back({"BorderStyle " + std::to_string(style), [style](t_Tavorin_Params& p) { p.BorderStyle = style; },
                         Result::Success, Aftermath::KeepsRendering,
                         [](const t_Tavorin_Params& back) { EXPECT_EQ(back.BorderStyle, 0) << "frame unchanged"; }});
    }
    for (std::uint32_t scheme : {2u, 255u, 0x100u, 0xFFFFFFFFu}) {
        cases.push_back({"SpectrumColor " + std::to_string(scheme),
                         [scheme](t_Tavorin_Params& p) { p.SpectrumColor = scheme; }, Result::Success,
                         Aftermath::KeepsRendering,
                         [scheme](const t_Tavorin_Params& back) { EXPECT_EQ(back.SpectrumColor, scheme & 0xFFu); }});
    }
    for (std::uint32_t flag : {0x80000008u, 0x80000100u, 0x7FFFFFFFu, 1u, 0xFFFFFFFFu}) {
        char label[40];
        std::snprintf(label, sizeof label, "BASSFFTFlag 0x%08X", flag);
        cases.push_back({label,
                         [flag](t_Tavorin_Params& p) {
                             p.BASSFFTFlag = flag;
                             p.GridColor = 0x12345678u; // applied before the flag fails
                         },
                         Result::Failure, Aftermath::KeepsRendering, [](const t_Tavorin_Params& back) {
                             EXPECT_EQ(back.BASSFFTFlag, 0x80000004u);
                             EXPECT_EQ(back.GridColor, 0x12345678u);
                         }});
    }
    for (std::uint32_t flag : {0x80000000u, 0x80000007u}) {
        char label[40];
        std::snprintf(label, sizeof label, "BASSFFTFlag 0x%08X", flag);
        cases.push_back({label, [flag](t_Tavorin_Params& p) { p.BASSFFTFlag = flag; }, Result::Success,
                         Aftermath::KeepsRendering,
                         [flag](const t_Tavorin_Params& back) { EXPECT_EQ(back.BASSFFTFlag, flag); }});
    }
    for (std::int32_t rate : {-1, INT_MIN, 1, INT_MAX}) {
        cases.push_back({"CustomSampleRate " + std::to_string(rate),
                         [rate](t_Tavorin_Params& p) { p.CustomSampleRate = rate; }, Result::Success,
                         Aftermath::KeepsRendering});
    }
    cases.push_back({"booleans 2 and INT_MIN",
                     [](t_Tavorin_Params& p) {
                         p.ShowText = 2;
                         p.ShowGridLines = INT_MIN;
                         p.GradientGrid = 7;
                     },
                     Result::Success, Aftermath::KeepsRendering,
                     [](const t_Tavorin_Params& back) {
                         EXPECT_EQ(back.ShowText, -1);
                         EXPECT_EQ(back.ShowGridLines, -1);
                         EXPECT_EQ(back.GradientGrid, -1);
                     },
                     Result::Success});
    cases.push_back({"every colour 0xFFFFFFFF and garbage device pointers",
                     [](t_Tavorin_Params& p) {
                         p.Device = reinterpret_cast<void*>(static_cast<std::uintptr_t>(1));
                         p.DeviceContext = reinterpret_cast<void*>(~static_cast<std::uintptr_t>(0));
                         p.FontColor = p.SpectrumBackColor = p.PanelColor = 0xFFFFFFFFu;
                         p.BackgroundColorText = p.GridColor = 0xFFFFFFFFu;
                     },
                     Result::Success, Aftermath::KeepsRendering, nullptr, Result::Success});
    // Zoom is applied before ShowText: the captions still show and fail on zoom 0.
    cases.push_back({"ShowText off with zoom 0 in one record", [](t_Tavorin_Params& p) {
                         p.ShowText = 0;
                         p.GFXZoom = 0.0;
                     },
                     Result::Failure, Aftermath::KeepsRendering});
    return cases;
}

class BadInput : public Reliability {
protected:
    // Brings the view back to valid input and checks that it draws again.
    void ExpectRecovers(t_Tavorin_Display view, Aftermath after, bool reInitialized) {
        EXPECT_EQ(RestoreValidParams(view), -1) << "valid input is taken again";
        if (reInitialized) {
            EXPECT_EQ(Api().ReInitialize(view), -1);
        }
        // A thread that ended stays ended: a short look tells. Otherwise wait for frames.
        bool drawing = after == Aftermath::StopsUntilReInitialize ? CallsWithin(600ms) > 0 : Rendering();
        if (after == Aftermath::KeepsRendering) {
            EXPECT_TRUE(drawing) << "the render thread should draw on";
        }
        if (after == Aftermath::StopsUntilReInitialize) {
            EXPECT_FALSE(drawing) << "a failed frame ends the render thread until re-initialisation";
        }
        if (!drawing) {
            EXPECT_EQ(Api().ReInitialize(view), -1);
            EXPECT_TRUE(Rendering()) << "draws again after re-initialisation";
        }
        EXPECT_TRUE(HasDevice(view));
    }
};

TEST_F(BadInput, EveryRecordFieldAtItsBoundaries) {
    HostWindow host(400, 300);
    t_Tavorin_Display view = CreateView(host.Handle());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(RestoreValidParams(view), -1);
    ASSERT_TRUE(Rendering());

    const auto cases = RecordCases();
    int failures = 0;
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        t_Tavorin_Params p = ValidParams(view);
        c.change(p);
        const std::int32_t result = Api().SetParams(view, &p);
        EXPECT_EQ(result, Expected(c.result));
        if (result == 0) ++failures;
        // Let a frame meet the value before it is replaced.
        const std::uint64_t seen = CallbackCalls();
        PumpUntil([&] { return CallbackCalls() > seen; }, 5s);
        if (c.check) {
            t_Tavorin_Params back{};
            EXPECT_EQ(Api().GetParams(view, &back), -1);
            c.check(back);
        }
        if (c.reInitialize) {
            EXPECT_EQ(Api().ReInitialize(view), Expected(*c.reInitialize)) << "re-initialised with the field";
        }
        ExpectRecovers(view, c.after, c.reInitialize.has_value());
        ASSERT_FALSE(HasFatalFailure());
    }
    std::printf("[bad input] %zu record cases, %d refused\n", cases.size(), failures);
    EXPECT_EQ(Api().Free(view), -1);
}

TEST_F(BadInput, ChannelValuesAndFreedHandles) {
    HostWindow host(400, 300);
    t_Tavorin_Display view = CreateView(host.Handle());
    ASSERT_NE(view, nullptr);

    // A stream of the engine, freed again: its handle is stale.
    HMODULE bass = GetModuleHandleW(L"bass.dll");
    ASSERT_NE(bass, nullptr) << "the view binds bass.dll next to Ondavix.dll";
    using StreamCreate = std::uint32_t(WINAPI*)(std::uint32_t, std::uint32_t, std::uint32_t, void*, void*);
    using StreamFree = BOOL(WINAPI*)(std::uint32_t);
    auto create = reinterpret_cast<StreamCreate>(reinterpret_cast<void*>(GetProcAddress(bass, "BASS_StreamCreate")));
    auto free = reinterpret_cast<StreamFree>(reinterpret_cast<void*>(GetProcAddress(bass, "BASS_StreamFree")));
    ASSERT_TRUE(create && free);
    using Init = BOOL(WINAPI*)(int, DWORD, DWORD, void*, const void*);
    auto init = reinterpret_cast<Init>(reinterpret_cast<void*>(GetProcAddress(bass, "BASS_Init")));
    ASSERT_NE(init, nullptr);
    init(0, 44100, 0, nullptr, nullptr); // the "no sound" device; it may be up from an earlier test
    const std::uint32_t stale = create(44100, 2, 0x200000 /* decode */, reinterpret_cast<void*>(-1) /* push */, nullptr);
    ASSERT_NE(stale, 0u);
    ASSERT_TRUE(free(stale));

    struct ChannelCase {
        std::uint32_t channel;
        std::int32_t wasapiOutput;
    };
    const std::vector<ChannelCase> cases = {{0, -1},          {1, -1},       {254, -1},     {255, -1},
                                            {stale, -1},      {0xFFFFFFFFu, -1}, {0x80000000u, -1},
                                            {stale, 0},       {stale, 5},    {0, INT_MIN},  {0, INT_MAX}};
    // No callback: the channel is the frame source.
    t_Tavorin_Params noCallback = ValidParams(view);
    noCallback.OnNeedFFTData = nullptr;
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE("channel " + std::to_string(c.channel) + ", WASAPI output " + std::to_string(c.wasapiOutput));
        ASSERT_EQ(Api().SetParams(view, &noCallback), -1);
        EXPECT_EQ(Api().SetChannel(view, c.channel, c.wasapiOutput), -1);
        EXPECT_EQ(Api().GetChannel(view), c.channel);
        // Frames go on meanwhile; then a size change re-binds the same channel under the lock.
        CallsWithin(100ms);
        t_Tavorin_Params resized = noCallback;
        resized.BASSFFTFlag = 0x80000007u;
        EXPECT_EQ(Api().SetParams(view, &resized), -1);
        CallsWithin(100ms);
        EXPECT_EQ(Api().SetChannel(view, 0, -1), -1);
        EXPECT_EQ(RestoreValidParams(view), -1);
        EXPECT_TRUE(Rendering()) << "the view draws again with a valid source";
        ASSERT_FALSE(HasFatalFailure());
    }
    std::printf("[bad input] %zu channel cases\n", cases.size());
    EXPECT_EQ(Api().Free(view), -1);
}

TEST_F(BadInput, CallbacksThatMisbehave) {
    struct CallbackCase {
        CallbackBehaviour behaviour;
        Aftermath after;
    };
    // A negative value has no fourth root: the frame fails. NaN and infinity pass as heights; a
    // value of 3e38 gives a finite height. Structured exceptions fail the frame like any other
    // failed fetch.
    std::vector<CallbackCase> cases = {
        {CallbackBehaviour::ReturnsZero, Aftermath::KeepsRendering},
        {CallbackBehaviour::WritesNegative, Aftermath::StopsUntilReInitialize},
        {CallbackBehaviour::WritesNaN, Aftermath::KeepsRendering},
        {CallbackBehaviour::WritesInfinity, Aftermath::KeepsRendering},
        {CallbackBehaviour::WritesHuge, Aftermath::KeepsRendering},
        {CallbackBehaviour::AccessViolation, Aftermath::StopsUntilReInitialize},
        {CallbackBehaviour::RaisesException, Aftermath::StopsUntilReInitialize},
        {CallbackBehaviour::MsvcThrow, Aftermath::StopsUntilReInitialize},
        {CallbackBehaviour::DelphiRaise, Aftermath::StopsUntilReInitialize},
    };
    // In 64-bit a GCC C++ throw is a structured exception like the others, and the library's own
    // handlers take it. In 32-bit it never leaves the host's runtime (below).
    if (sizeof(void*) == 8) cases.push_back({CallbackBehaviour::GccThrow, Aftermath::StopsUntilReInitialize});
    HostWindow host(400, 300);
    t_Tavorin_Display view = CreateView(host.Handle());
    ASSERT_NE(view, nullptr);
    int run = 0;
    for (const CallbackCase& c : cases) {
        SCOPED_TRACE(Name(c.behaviour));
        ++run;
        t_Tavorin_Params p = ValidParams(view);
        p.OnNeedFFTData = CallbackFor(c.behaviour);
        EXPECT_EQ(Api().SetParams(view, &p), -1);
        std::uint64_t calls = 0;
        if (c.after == Aftermath::KeepsRendering) {
            EXPECT_TRUE(Rendering()) << "called frame after frame";
        } else {
            calls = CallsWithin(600ms);
            EXPECT_LE(calls, 1u) << "the first failed frame ends drawing";
        }
        // Re-initialising with the bad callback still in place: the first fetch runs on this
        // (the host's) thread, where a failure must be refused just as well.
        const std::int32_t reInit = Api().ReInitialize(view);
        if (c.after == Aftermath::StopsUntilReInitialize) {
            EXPECT_EQ(reInit, 0);
        }
        if (c.after == Aftermath::KeepsRendering) {
            EXPECT_EQ(reInit, -1);
        }
        std::printf("[bad input] callback %s: ReInitialize %d%s\n", Name(c.behaviour), reInit,
                    c.after == Aftermath::KeepsRendering ? ", drawing on" : ", drawing ended");
        ExpectRecovers(view, c.after, false);
        ASSERT_FALSE(HasFatalFailure());
    }
    std::printf("[bad input] %d callback cases\n", run);
    EXPECT_EQ(Api().Free(view), -1);
}

// A 32-bit GCC-built host's C++ exception unwinds by its own runtime's DWARF tables, which hold
// none of the library's frames: that runtime ends the host (std::terminate, exit code 3), as it
// would for any frame without unwind information. The documented rule is that exceptions must not
// leave a 32-bit callback; this is what happens when one does. The host runs as a child process.
constexpr wchar_t kThrowingHostVariable[] = L"ONDAVIX_TEST_THROWING_HOST";

TEST_F(BadInput, ThrowingHostChild) {
    if (GetEnvironmentVariableW(kThrowingHostVariable, nullptr, 0) == 0) {
        GTEST_SKIP() << "runs only as the child of GccThrowFromA32BitCallbackEndsTheHost";
    }
    HostWindow host(400, 300);
    t_Tavorin_Display view = CreateView(host.Handle());
    ASSERT_NE(view, nullptr);
    t_Tavorin_Params p = ValidParams(view);
    p.OnNeedFFTData = CallbackFor(CallbackBehaviour::GccThrow);
    Api().SetParams(view, &p);
    PumpUntil([] { return false; }, 60s); // the throw ends this process long before
}

TEST_F(BadInput, GccThrowFromA32BitCallbackEndsTheHost) {
    if (sizeof(void*) == 8) GTEST_SKIP() << "64-bit: the library takes the throw (CallbacksThatMisbehave)";
    wchar_t program[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
    std::wstring command = std::wstring(L"\"") + program + L"\" --gtest_filter=BadInput.ThrowingHostChild";
    // The child writes no report of its own over ours.
    wchar_t report[1024] = {};
    const DWORD reportLength = GetEnvironmentVariableW(L"GTEST_OUTPUT", report, 1024);
    SetEnvironmentVariableW(L"GTEST_OUTPUT", nullptr);
    SetEnvironmentVariableW(kThrowingHostVariable, L"1");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableW(kThrowingHostVariable, nullptr);
    if (reportLength > 0 && reportLength < 1024) SetEnvironmentVariableW(L"GTEST_OUTPUT", report);
    ASSERT_TRUE(started);
    const DWORD waited = WaitForSingleObject(process.hProcess, 120000);
    if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ASSERT_EQ(waited, WAIT_OBJECT_0) << "the throwing host was still running after two minutes";
    EXPECT_EQ(exitCode, 3u) << "std::terminate's abort";
}

TEST_F(BadInput, CreateParamsAtTheirBoundaries) {
    // Multisample levels Direct3D refuses: no sample count 0, none above 32 (64, 0xFFFFFFFF). The
    // view exists without a renderer (GetParams gives 0), is the host's to free, and a valid view
    // renders after it. Whether 3 samples are supported is the adapter's to say: either answer,
    // given again on the next layout.
    struct LevelCase {
        std::uint32_t level;
        std::optional<Result> renderer; // nothing: the adapter decides
    };
    HostWindow host(320, 200);
    for (const LevelCase c : {LevelCase{0u, Result::Failure}, LevelCase{3u, std::nullopt},
                              LevelCase{64u, Result::Failure}, LevelCase{0xFFFFFFFFu, Result::Failure}}) {
        SCOPED_TRACE("Antialiasing " + std::to_string(c.level));
        t_Tavorin_Display view = CreateView(host.Handle(), c.level);
        ASSERT_NE(view, nullptr) << "the view exists even when Direct3D refuses";
        t_Tavorin_Params p{};
        const std::int32_t got = Api().GetParams(view, &p);
        if (c.renderer) {
            EXPECT_EQ(got, Expected(*c.renderer));
        }
        if (got == 0) {
            EXPECT_EQ(p.Device, nullptr);
        }
        EXPECT_EQ(Api().ReAlign(view, host.Handle()), got) << "the same level gives the same answer again";
        EXPECT_EQ(Api().SetChannel(view, 1, -1), -1);
        EXPECT_EQ(Api().Free(view), -1);
    }
    // Bad windows: none, a destroyed one, a non-window value.
    t_Tavorin_CreateParams params{};
    params.Antialiasing = 4;
    EXPECT_EQ(Api().Create(&params), nullptr);
    HWND gone = CreateWindowW(L"STATIC", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    params.ParentWindow = gone;
    EXPECT_EQ(Api().Create(&params), nullptr);
    params.ParentWindow = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x12345678));
    EXPECT_EQ(Api().Create(&params), nullptr);

    t_Tavorin_Display view = CreateView(host.Handle(), 4);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(RestoreValidParams(view), -1);
    EXPECT_TRUE(Rendering());
    EXPECT_EQ(Api().ReAlign(view, gone), 0) << "a destroyed window has no client area";
    EXPECT_EQ(Api().ReAlign(view, host.Handle()), -1);
    EXPECT_TRUE(Rendering());
    EXPECT_EQ(Api().Free(view), -1);
}

} // namespace
} // namespace ondavix::reliability
