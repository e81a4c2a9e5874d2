// Input messages from the 3D area reach the view's events with the view as Sender; a failing
// handler makes the window side drop the message; by-reference fields carry a handler's change.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fakes/ViewHarness.h"

namespace ondavix {
namespace {

using fakes::ViewTest;

class InputEvents : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        TTavorin& v = MakeView();
        v.OnMouseDown = [this](TTavorin& s, int b, int x, int y) { Note(s, "down", b, x, y); };
        v.OnMouseUp = [this](TTavorin& s, int b, int x, int y) { Note(s, "up", b, x, y); };
        v.OnMouseMove = [this](TTavorin& s, int x, int y) { Note(s, "move", -1, x, y); };
        v.OnDblClick = [this](TTavorin& s, int x, int y) { Note(s, "dblclick", -1, x, y); };
    }

    void Note(TTavorin& sender, const char* what, int button, int x, int y) {
        EXPECT_EQ(&sender, view.get());
        seen.push_back(std::string(what) + " " + std::to_string(button) + " " + std::to_string(x) + "," +
                       std::to_string(y));
    }

    bool Send(InputKind kind, int button = 0, int x = 0, int y = 0) {
        InputEvent e;
        e.kind = kind;
        e.button = button;
        e.x = x;
        e.y = y;
        return windows->SendInput(e);
    }

    std::vector<std::string> seen;
};

TEST_F(InputEvents, MouseMessagesRaiseTheirEventsWithTheirArguments) {
    struct Case {
        InputKind kind;
        int button, x, y;
        const char* expected;
    };
    const Case cases[] = {
        {InputKind::MouseDown, 0, 10, 20, "down 0 10,20"},   {InputKind::MouseUp, 0, 10, 20, "up 0 10,20"},
        {InputKind::MouseDown, 1, 5, 6, "down 1 5,6"},       {InputKind::MouseUp, 1, 5, 6, "up 1 5,6"},
        {InputKind::MouseDown, 2, -10, 3, "down 2 -10,3"},   {InputKind::MouseMove, 0, 7, 8, "move -1 7,8"},
        {InputKind::DblClick, 0, 10, 20, "dblclick -1 10,20"},
    };
    for (const Case& c : cases) {
        seen.clear();
        EXPECT_TRUE(Send(c.kind, c.button, c.x, c.y));
        EXPECT_EQ(seen, std::vector<std::string>{c.expected});
    }
}

TEST_F(InputEvents, WheelAndKeyHandlersChangeTheMessage) {
    view->OnMouseWheel = [](TTavorin&, std::int16_t& delta) { delta = 0; };
    view->OnKeyDown = [](TTavorin&, std::uint16_t& key) { key = 0x41; };
    InputEvent wheel;
    wheel.kind = InputKind::MouseWheel;
    wheel.wheelDelta = 120;
    EXPECT_TRUE(windows->SendInput(wheel));
    EXPECT_EQ(wheel.wheelDelta, 0);
    InputEvent key;
    key.kind = InputKind::KeyDown;
    key.charCode = 0x20;
    EXPECT_TRUE(windows->SendInput(key));
    EXPECT_EQ(key.charCode, 0x41);
}

TEST_F(InputEvents, AFailingHandlerDropsTheMessageAndUnassignedEventsPassIt) {
    view->OnMouseDown = [](TTavorin&, int, int, int) { throw std::runtime_error("host handler failed"); };
    EXPECT_FALSE(Send(InputKind::MouseDown, 0, 1, 1));
    view->OnMouseUp = nullptr;
    EXPECT_TRUE(Send(InputKind::MouseUp, 0, 1, 1));
    EXPECT_TRUE(Send(InputKind::MouseWheel));
}

} // namespace
} // namespace ondavix
