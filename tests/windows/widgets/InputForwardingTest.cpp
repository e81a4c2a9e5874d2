// Mouse and key messages of the 3D area become the view's input events: sent messages at the
// window that covers the area (the placeholder while shown, the inner panel after), and one real
// click through the X server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetsTestSupport.h"
#include "base/OndavixError.h"
#include "widgets/Win32ViewWindows.h"

namespace ondavix::testing {
namespace {

struct Expected {
    InputKind kind;
    int button = 0, x = 0, y = 0;
};

struct Sent {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<Expected> WithoutMoves(const std::vector<InputEvent>& inputs)
{
    std::vector<Expected> result;
    for (const InputEvent& e : inputs)
        if (e.kind != InputKind::MouseMove)
            result.push_back({e.kind, e.button, e.x, e.y});
    return result;
}

std::string Describe(const std::vector<Expected>& events)
{
    std::string text;
    for (const Expected& e : events)
        text += "(" + std::to_string(static_cast<int>(e.kind)) + " b" + std::to_string(e.button) + " " +
                std::to_string(e.x) + "," + std::to_string(e.y) + ")";
    return text;
}

bool Same(const std::vector<Expected>& a, const std::vector<Expected>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].button != b[i].button || a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}

class InputForwardingTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        windows = CreateViewWindows(host.handle(), events);
        windows->SetViewBounds({0, 0, 400, 300});
        windows->SetInnerBounds({56, 1, 343, 280});
        windows->ShowView();
        windows->SetPlaceholderVisible(PlaceholderShown());
        PumpFor(std::chrono::milliseconds(20));
        events.inputs.clear();
    }

    bool PlaceholderShown() const { return GetParam(); }
    HWND View() const { return static_cast<HWND>(windows->ViewHandle()); }
    HWND Inner() const { return static_cast<HWND>(windows->InnerHandle()); }

    // Whatever window the window system finds at a point of the 3D area.
    HWND AreaWindow() const
    {
        HWND found = ChildWindowFromPointEx(Inner(), POINT{10, 20}, CWP_SKIPINVISIBLE);
        return found ? found : Inner();
    }

    HostWindow host;
    FakeViewEvents events;
    std::unique_ptr<IViewWindows> windows;
};

TEST_P(InputForwardingTest, TheAreaIsCoveredByTheExpectedWindow)
{
    wchar_t name[64] = {};
    GetClassNameW(AreaWindow(), name, 64);
    EXPECT_EQ(std::wstring(name), PlaceholderShown() ? L"TSamplePicture" : L"TPanelSpectrum");
}

TEST_P(InputForwardingTest, MouseMessagesRaiseTheirEvents)
{
    const LPARAM at10x20 = MAKELPARAM(10, 20);
    struct Case {
        const char* name;
        std::vector<Sent> messages;
        std::vector<Expected> expected;
    };
    const std::vector<Case> cases = {
        {"left click",
         {{WM_LBUTTONDOWN, MK_LBUTTON, at10x20}, {WM_LBUTTONUP, 0, at10x20}},
         {{InputKind::MouseDown, 0, 10, 20}, {InputKind::MouseUp, 0, 10, 20}}},
        {"left double click",
         {{WM_LBUTTONDOWN, MK_LBUTTON, at10x20},
          {WM_LBUTTONUP, 0, at10x20},
          {WM_LBUTTONDBLCLK, MK_LBUTTON, at10x20},
          {WM_LBUTTONUP, 0, at10x20}},
         {{InputKind::MouseDown, 0, 10, 20},
          {InputKind::MouseUp, 0, 10, 20},
          {InputKind::DblClick, 0, 10, 20},
          {InputKind::MouseUp, 0, 10, 20}}},
        {"right click",
         {{WM_RBUTTONDOWN, MK_RBUTTON, at10x20}, {WM_RBUTTONUP, 0, at10x20}},
         {{InputKind::MouseDown, 1, 10, 20}, {InputKind::MouseUp, 1, 10, 20}}},
        {"middle click has no release event",
         {{WM_MBUTTONDOWN, MK_MBUTTON, at10x20}, {WM_MBUTTONUP, 0, at10x20}},
         {{InputKind::MouseDown, 2, 10, 20}}},
        {"positions are signed 16-bit",
         {{WM_MOUSEMOVE, 0, static_cast<LPARAM>(0x8000FFF6u)}},
         {{InputKind::MouseMove, 0, -10, -32768}}},
        {"no other messages",
         {{WM_RBUTTONDBLCLK, 0, at10x20},
          {WM_MBUTTONDBLCLK, 0, at10x20},
          {WM_MBUTTONUP, 0, at10x20},
          {WM_KEYUP, 'A', 0},
          {WM_CHAR, 'a', 0},
          {WM_MOUSEHOVER, 0, at10x20}},
         {}},
    };
    for (const Case& c : cases) {
        events.inputs.clear();
        for (const Sent& m : c.messages)
            SendMessageW(AreaWindow(), m.message, m.wParam, m.lParam);
        std::vector<Expected> got;
        for (const InputEvent& e : events.inputs)
            got.push_back({e.kind, e.button, e.x, e.y});
        EXPECT_TRUE(Same(got, c.expected)) << c.name << ": got " << Describe(got) << " expected "
                                            << Describe(c.expected);
    }
}

TEST_P(InputForwardingTest, TheHandlersVerdictDecidesOnTheDefaultHandling)
{
    // The default handling of a right-button release asks the parents for a context menu.
    SendMessageW(AreaWindow(), WM_RBUTTONUP, 0, MAKELPARAM(10, 20));
    EXPECT_EQ(host.contextMenus, 1) << "no handler: default handling";
    events.handler = [](InputEvent&) { return false; };
    SendMessageW(AreaWindow(), WM_RBUTTONUP, 0, MAKELPARAM(10, 20));
    EXPECT_EQ(host.contextMenus, 1) << "failed handler: message dropped";
    events.handler = [](InputEvent&) -> bool { throw OndavixError("Error: handler"); };
    SendMessageW(AreaWindow(), WM_RBUTTONUP, 0, MAKELPARAM(10, 20));
    EXPECT_EQ(host.contextMenus, 1) << "throwing handler: message dropped";
    EXPECT_EQ(events.inputs.size(), 3u);
}

TEST_P(InputForwardingTest, WheelRaisesOnceAndPassesTheHandlersDelta)
{
    const WPARAM up = MAKEWPARAM(0, WHEEL_DELTA);
    struct Case {
        const char* name;
        HWND receiver;
        std::function<bool(InputEvent&)> handler;
        std::vector<short> hostSees;
    };
    const std::vector<Case> cases = {
        {"no handler", AreaWindow(), nullptr, {WHEEL_DELTA}},
        {"handler zeroes the delta", AreaWindow(),
         [](InputEvent& e) {
             e.wheelDelta = 0;
             return true;
         },
         {0}},
        {"handler reverses the delta", AreaWindow(),
         [](InputEvent& e) {
             e.wheelDelta = static_cast<std::int16_t>(-e.wheelDelta);
             return true;
         },
         {-WHEEL_DELTA}},
        {"failed handler", AreaWindow(), [](InputEvent&) { return false; }, {}},
        {"at the view itself", View(), nullptr, {WHEEL_DELTA}},
        {"at the inner panel", Inner(), nullptr, {WHEEL_DELTA}},
    };
    for (const Case& c : cases) {
        events.inputs.clear();
        events.handler = c.handler;
        host.wheelDeltas.clear();
        SendMessageW(c.receiver, WM_MOUSEWHEEL, up, MAKELPARAM(100, 100));
        ASSERT_EQ(events.inputs.size(), 1u) << c.name << ": one event per wheel message";
        EXPECT_EQ(events.inputs[0].kind, InputKind::MouseWheel) << c.name;
        EXPECT_EQ(events.inputs[0].wheelDelta, WHEEL_DELTA) << c.name;
        EXPECT_EQ(host.wheelDeltas, c.hostSees) << c.name;
    }
}

TEST_P(InputForwardingTest, KeyDownIsRaisedOnlyByThePlaceholder)
{
    HWND placeholder = GetWindow(Inner(), GW_CHILD);
    SendMessageW(Inner(), WM_KEYDOWN, 'A', 0);
    SendMessageW(View(), WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(events.inputs.empty());
    events.handler = [](InputEvent& e) {
        e.charCode = 0;
        return true;
    };
    SendMessageW(placeholder, WM_KEYDOWN, VK_F5, 0x003F0001);
    ASSERT_EQ(events.inputs.size(), 1u);
    EXPECT_EQ(events.inputs[0].kind, InputKind::KeyDown);
    EXPECT_EQ(events.inputs[0].charCode, VK_F5);
}

// The default handling of a key press that is F10, followed by F10's release, asks the top-level
// window for its menu (WM_SYSCOMMAND, SC_KEYMENU). So the key code that handling sees shows in
// whether the top-level window is asked: a handler that turns 'A' into F10 makes it asked, one
// that turns F10 into 'A' keeps it from being asked.
int g_keyMenuRequests = 0;
WNDPROC g_frameProc = nullptr;

LRESULT CALLBACK CountKeyMenuRequests(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU) {
        ++g_keyMenuRequests;
        return 0; // no menu mode in a test
    }
    return CallWindowProcW(g_frameProc, window, message, wParam, lParam);
}

TEST_P(InputForwardingTest, AKeyCodeChangedByTheHandlerIsWhatTheDefaultHandlingSees)
{
    const HWND placeholder = GetWindow(Inner(), GW_CHILD);
    const HWND frame = GetAncestor(placeholder, GA_ROOT);
    ASSERT_NE(frame, nullptr);
    g_frameProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountKeyMenuRequests)));
    ASSERT_NE(g_frameProc, nullptr);
    struct Case {
        const char* name;
        WPARAM pressed;
        std::function<bool(InputEvent&)> handler;
        int keyMenuRequests;
    };
    const std::vector<Case> cases = {
        {"F10 unchanged", VK_F10, nullptr, 1},
        {"'A' unchanged", 'A', nullptr, 0},
        {"'A' turned into F10", 'A',
         [](InputEvent& e) {
             e.charCode = VK_F10;
             return true;
         },
         1},
        {"F10 turned into 'A'", VK_F10,
         [](InputEvent& e) {
             e.charCode = 'A';
             return true;
         },
         0},
    };
    for (const Case& c : cases) {
        g_keyMenuRequests = 0;
        events.inputs.clear();
        events.handler = c.handler;
        SendMessageW(placeholder, WM_KEYDOWN, c.pressed, 0x00440001);
        SendMessageW(placeholder, WM_KEYUP, VK_F10, 0xC0440001);
        EXPECT_EQ(events.inputs.size(), 1u) << c.name;
        EXPECT_EQ(g_keyMenuRequests, c.keyMenuRequests) << c.name;
    }
    SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_frameProc));
}

INSTANTIATE_TEST_SUITE_P(Placeholder, InputForwardingTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Shown" : "Hidden";
                         });

// Starts xdotool (a program of the X server's machine, started through Wine) with arguments.
// Wine gives no handle to wait for such a program: callers watch for its effect instead.
bool RunXdotool(const std::wstring& arguments)
{
    const wchar_t* path = L"Z:\\usr\\bin\\xdotool";
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        return false;
    std::wstring command = std::wstring(path) + L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    if (process.hThread)
        CloseHandle(process.hThread);
    if (process.hProcess)
        CloseHandle(process.hProcess);
    return true;
}

TEST_P(InputForwardingTest, ARealClickThroughTheXServerArrives)
{
    ASSERT_TRUE(GetEnvironmentVariableW(L"DISPLAY", nullptr, 0)) << "no X display";
    POINT point{10, 20};
    ClientToScreen(Inner(), &point);
    const std::wstring at = std::to_wstring(point.x) + L" " + std::to_wstring(point.y);
    const std::wstring nearby = std::to_wstring(point.x + 5) + L" " + std::to_wstring(point.y + 5);
    // One xdotool run per step: runs cannot be waited for, so separate ones could overtake each
    // other. Other programs may share the display: raise our window above theirs first. Then move
    // away and back, since a pointer already at the point would report no motion to wait for.
    ASSERT_TRUE(RunXdotool(L"search --name \"" + FrameTitle() + L"\" windowraise sleep 0.2 mousemove " +
                           nearby + L" sleep 0.1 mousemove " + at))
        << "xdotool could not be started";
    const bool arrived = PumpUntil(
        [&] {
            for (const InputEvent& e : events.inputs)
                if (e.kind == InputKind::MouseMove && e.x == 10 && e.y == 20)
                    return true;
            return false;
        },
        std::chrono::seconds(5));
    ASSERT_TRUE(arrived) << "the pointer's motion reached the area";
    events.inputs.clear();

    ASSERT_TRUE(RunXdotool(L"click 1"));
    const std::vector<Expected> click = {{InputKind::MouseDown, 0, 10, 20}, {InputKind::MouseUp, 0, 10, 20}};
    EXPECT_TRUE(PumpUntil([&] { return WithoutMoves(events.inputs).size() >= click.size(); },
                          std::chrono::seconds(5)));
    EXPECT_TRUE(Same(WithoutMoves(events.inputs), click)) << Describe(WithoutMoves(events.inputs));

    // Let the double-click time pass, then click twice quickly.
    PumpFor(std::chrono::milliseconds(GetDoubleClickTime() + 100));
    events.inputs.clear();
    ASSERT_TRUE(RunXdotool(L"click --repeat 2 --delay 40 1"));
    const std::vector<Expected> doubleClick = {{InputKind::MouseDown, 0, 10, 20},
                                               {InputKind::MouseUp, 0, 10, 20},
                                               {InputKind::DblClick, 0, 10, 20},
                                               {InputKind::MouseUp, 0, 10, 20}};
    EXPECT_TRUE(PumpUntil([&] { return WithoutMoves(events.inputs).size() >= doubleClick.size(); },
                          std::chrono::seconds(5)));
    EXPECT_TRUE(Same(WithoutMoves(events.inputs), doubleClick)) << Describe(WithoutMoves(events.inputs));
}

} // namespace
} // namespace ondavix::testing
