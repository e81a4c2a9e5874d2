// The view's windows on a real host window: structure, bounds, resize reports, inner panel
// placement, labels, painting and clean-up.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "WidgetsTestSupport.h"
#include "base/OndavixError.h"
#include "widgets/PlaceholderImage.h"
#include "widgets/Win32ViewWindows.h"

namespace ondavix::testing {
namespace {

HWND AsWindow(void* handle) { return static_cast<HWND>(handle); }

// The buffer starts zeroed, so a failed call yields an empty string and the comparison in the test
// fails with a readable value. Names over 63 characters would be cut off.
std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// RECT has no comparison of its own. This one lives in the unnamed namespace, where lookup from
// inside gtest's EXPECT_EQ templates does not reach it, so the tests write EXPECT_TRUE(a == b) for
// rectangles.
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Builds the view's windows anew for each test on a fresh host. The members are declared in the
// order they depend on each other: the windows are given the host's handle and the event sink, so
// both must outlive them.
class ViewWindowsTest : public ::testing::Test {
protected:
    void SetUp() override { windows = CreateViewWindows(host.handle(), events); }
    // Releases the windows while the host and the event sink still exist, since destroying them
    // can call back into the sink.
    void TearDown() override { windows.reset(); }

    HWND View() const { return AsWindow(windows->ViewHandle()); }
    HWND Inner() const { return AsWindow(windows->InnerHandle()); }
    // GW_CHILD returns the topmost child, so this holds while the placeholder is first in the
    // inner panel's z-order.
    HWND Placeholder() const { return GetWindow(Inner(), GW_CHILD); }
    // Finds a label by its exact caption and returns null when none matches. With equal captions
    // the topmost label wins, so a test gives the label it looks for a text of its own.
    HWND LabelWithText(const wchar_t* text) const { return FindWindowExW(View(), nullptr, L"TLabel", text); }

    HostWindow host;
    FakeViewEvents events;
    std::unique_ptr<IViewWindows> windows;
};

TEST_F(ViewWindowsTest, BuildsTheWindowTreeWithItsDefaults)
{
    HWND view = View();
    EXPECT_EQ(GetParent(view), host.handle());
    EXPECT_EQ(ClassOf(view), L"TTavorin");
    const LONG_PTR style = GetWindowLongPtrW(view, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_TRUE(style & WS_CLIPCHILDREN);
    // The style bit tells the view's own state. IsWindowVisible would also depend on every parent
    // being visible.
    EXPECT_FALSE(style & WS_VISIBLE) << "hidden until shown";
    EXPECT_EQ(TextOf(view), L"");
    EXPECT_EQ(windows->ViewColor(), 0u);
    EXPECT_TRUE(windows->BevelLowered());

    EXPECT_EQ(GetParent(Inner()), view);
    EXPECT_EQ(ClassOf(Inner()), L"TPanelSpectrum");
    EXPECT_EQ(TextOf(Inner()), L"TTavorin by Tressik");
    EXPECT_EQ(windows->InnerColor(), 0u);
    EXPECT_EQ(ClassOf(Placeholder()), L"TSamplePicture");
    EXPECT_TRUE(windows->PlaceholderVisible());

    int labels = 0;
    // Walks the direct children only. The inner panel is among them, hence the filter by class.
    for (HWND child = GetWindow(view, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (ClassOf(child) == L"TLabel")
            ++labels;
    EXPECT_EQ(labels, kLabelCount);
    for (int label = 0; label < kLabelCount; ++label)
        EXPECT_FALSE(windows->LabelVisible(label)) << label;

    // Windows sends double-click messages only to windows whose class has this style. Without it
    // the second click arrives as another plain button press.
    EXPECT_TRUE(GetClassLongPtrW(Inner(), GCL_STYLE) & CS_DBLCLKS);
    EXPECT_TRUE(GetClassLongPtrW(Placeholder(), GCL_STYLE) & CS_DBLCLKS);

    // The seam returns a single char, so only the first character of the user's separator is
    // compared. If the locale query leaves the buffer empty, a full stop is expected.
    const char separator = windows->DecimalSeparator();
    wchar_t expected[8] = {};
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, expected, 8);
    EXPECT_EQ(static_cast<wchar_t>(separator), expected[0] ? expected[0] : L'.');
}

TEST_F(ViewWindowsTest, ViewTakesItsBoundsAndShows)
{
    windows->SetViewBounds({0, 0, 300, 200});
    EXPECT_EQ(windows->ViewBounds(), (Bounds{0, 0, 300, 200}));
    EXPECT_TRUE(RectIn(View(), host.handle()) == (RECT{0, 0, 300, 200}));
    windows->ShowView();
    EXPECT_TRUE(IsWindowVisible(View()));
    // The inner panel fills the view inside its sunken frame.
    EXPECT_TRUE(RectIn(Inner(), View()) == (RECT{1, 1, 299, 199}));
    // Measured from the inner panel's own corner, so it starts at 0: the panel spans 1 to 299 and
    // 1 to 199 in the view, which leaves 298 by 198.
    EXPECT_TRUE(RectIn(Placeholder(), Inner()) == (RECT{0, 0, 298, 198}));

    // Only the size is clamped; the position 10, 20 is taken as given.
    windows->SetViewBounds({10, 20, -5, -1});
    EXPECT_EQ(windows->ViewBounds(), (Bounds{10, 20, 0, 0})) << "negative sizes become empty";
}

TEST_F(ViewWindowsTest, ReportsResizesOnlyWhenTheSizeChanges)
{
    EXPECT_EQ(events.resizeCount, 0) << "nothing reported while the windows were being built";
    windows->SetViewBounds({0, 0, 300, 200});
    EXPECT_EQ(events.resizeCount, 1);
    windows->SetViewBounds({5, 5, 300, 200});
    EXPECT_EQ(events.resizeCount, 1) << "a move is no resize";
    windows->SetBevelLowered(false);
    windows->SetViewColor(0x123456);
    EXPECT_EQ(events.resizeCount, 1);
    // One pixel of height is enough to count as a new size.
    windows->SetViewBounds({5, 5, 300, 201});
    EXPECT_EQ(events.resizeCount, 2);
    // A resize from outside, not through the seam, is reported as well.
    MoveWindow(View(), 0, 0, 400, 300, TRUE);
    EXPECT_EQ(events.resizeCount, 3);

    // The view lays itself out again from inside the notification.
    events.onResize = [this] { windows->SetInnerBounds({56, 1, windows->ViewBounds().width - 57, 100}); };
    // The handler reads the view's width while the call is still running and must already see the
    // new one: 500 - 57 = 443. Setting the inner bounds from there must not trigger another
    // report, so the count rises by one.
    windows->SetViewBounds({0, 0, 500, 300});
    EXPECT_EQ(events.resizeCount, 4);
    EXPECT_EQ(windows->InnerBounds(), (Bounds{56, 1, 443, 100}));

    // A failing resize handling reaches the caller that changed the size.
    events.onResize = [] { throw OndavixError("Error: resize failed"); };
    EXPECT_THROW(windows->SetViewBounds({0, 0, 320, 240}), OndavixError);
    // The size is already in place when the handler throws, and the exception does not roll it
    // back.
    EXPECT_EQ(windows->ViewBounds(), (Bounds{0, 0, 320, 240}));
    MoveWindow(View(), 0, 0, 330, 240, TRUE); // nobody to report to: dropped, no crash
    // The sink counts before it calls the handler, so both throwing calls are included: 4, then
    // one for SetViewBounds and one for MoveWindow.
    EXPECT_EQ(events.resizeCount, 6);
}

TEST_F(ViewWindowsTest, InnerPanelTakesExplicitBoundsOrFillsTheFrame)
{
    windows->SetViewBounds({0, 0, 400, 300});
    // In a view 400 wide, 56 + 343 = 399 leaves the last column to the frame. The bottom edge is 1
    // + 280 = 281.
    windows->SetInnerBounds({56, 1, 343, 280});
    EXPECT_EQ(windows->InnerBounds(), (Bounds{56, 1, 343, 280}));
    EXPECT_TRUE(RectIn(Inner(), View()) == (RECT{56, 1, 399, 281}));
    // Client size equals outer size, so the panel has no border of its own that would take space
    // from its content.
    EXPECT_EQ(windows->InnerClientWidth(), 343);
    EXPECT_EQ(windows->InnerClientHeight(), 280);
    EXPECT_TRUE(RectIn(Placeholder(), Inner()) == (RECT{0, 0, 343, 280})) << "the placeholder follows";

    windows->SetViewBounds({0, 0, 450, 320});
    EXPECT_EQ(windows->InnerBounds(), (Bounds{56, 1, 343, 280})) << "explicit bounds stay on a resize";

    // The expected value is kept as edges, as RectIn returns them; the loop derives left, top,
    // width and height from it for the Bounds check.
    struct Case {
        bool lowered;
        RECT expected;
    };
    // The frame goes on, off and on again, so the one-pixel inset is seen both appearing and
    // disappearing. For the 450 by 320 view, lowered means edges 1, 1, 449, 319.
    for (const Case& c : {Case{true, RECT{1, 1, 449, 319}}, Case{false, RECT{0, 0, 450, 320}},
                          Case{true, RECT{1, 1, 449, 319}}}) {
        windows->SetBevelLowered(c.lowered);
        // In the first round this call ends the explicit bounds set above and switches the panel
        // to filling.
        windows->SetInnerFill();
        EXPECT_TRUE(RectIn(Inner(), View()) == c.expected) << "lowered " << c.lowered;
        EXPECT_EQ(windows->InnerBounds(), (Bounds{c.expected.left, c.expected.top, c.expected.right - c.expected.left,
                                                  c.expected.bottom - c.expected.top}));
    }
    // The loop ended lowered, with the panel inset by one pixel. No SetInnerFill follows here, so
    // the panel has to remember that it is filling and lay itself out again.
    windows->SetBevelLowered(false); // a filling panel follows the frame at once
    EXPECT_TRUE(RectIn(Inner(), View()) == (RECT{0, 0, 450, 320}));
    windows->SetViewBounds({0, 0, 200, 100});
    EXPECT_TRUE(RectIn(Inner(), View()) == (RECT{0, 0, 200, 100})) << "and the view's size";

    // Explicit bounds end the filling. A negative size becomes 0 while the position stays, and the
    // client size follows without going below zero.
    windows->SetInnerBounds({7, 1, -10, -3});
    EXPECT_EQ(windows->InnerBounds(), (Bounds{7, 1, 0, 0}));
    EXPECT_EQ(windows->InnerClientWidth(), 0);
}

TEST_F(ViewWindowsTest, BringInnerToFrontPutsItAboveTheLabels)
{
    windows->SetViewBounds({0, 0, 400, 300});
    windows->BringInnerToFront();
    // The first child is the top of the z-order, so nothing in the view can cover the panel now.
    EXPECT_EQ(GetWindow(View(), GW_CHILD), Inner());
}

TEST_F(ViewWindowsTest, LabelsCarryTheirTextSizeToItAndShowOrHide)
{
    windows->SetViewBounds({0, 0, 400, 300});
    // Size 8 is in points and is turned into pixels with the DPI handed to AttachLabel. The last
    // value is the text colour, white.
    const FontSpec font{"Verdana", 8, 0x00FFFFFF};
    for (int label = 0; label < kLabelCount; ++label)
        windows->AttachLabel(label, 3, 2, font, windows->Dpi());
    // All labels are attached but only this one gets a text, which lets the search by caption find
    // exactly its window.
    const int label = FreqLabel(2);
    windows->SetLabelText(label, "24 KHz");
    EXPECT_EQ(windows->LabelText(label), "24 KHz");
    HWND window = LabelWithText(L"24 KHz");
    ASSERT_NE(window, nullptr) << "the caption is the window text";
    EXPECT_EQ(ClassOf(window), L"TLabel");
    EXPECT_EQ(GetParent(window), View());

    // The width is the extent of the text in the label's font, as measured independently here.
    HDC dc = GetDC(nullptr);
    // A negative height asks for the character height without internal leading, which is what a
    // point size means. At 96 DPI, 8 points give 8 * 96 / 72 = 10.67, rounded to 11 pixels.
    HFONT reference = CreateFontW(-MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                                  FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH, L"Verdana");
    HGDIOBJ previous = SelectObject(dc, reference);
    SIZE extent{};
    // The 6 is the number of characters in the text, without the terminating zero.
    GetTextExtentPoint32W(dc, L"24 KHz", 6, &extent);
    // A font must be out of the device context before it is deleted, so the old one is selected
    // back first.
    SelectObject(dc, previous);
    DeleteObject(reference);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(windows->LabelWidth(label), extent.cx);
    // The position comes from AttachLabel, the size from the text: a label is exactly as large as
    // its caption.
    EXPECT_EQ(windows->LabelBounds(label), (Bounds{3, 2, extent.cx, extent.cy}));

    const int narrow = windows->LabelWidth(label);
    windows->SetLabelText(label, "24 KHz and more");
    EXPECT_GT(windows->LabelWidth(label), narrow) << "longer text";
    // Attaching again replaces the font and measures the caption already set, with no need to set
    // the text again. The small font is put back two lines down for the comparison.
    windows->AttachLabel(label, 3, 2, FontSpec{"Verdana", 16, 0x00FFFFFF}, windows->Dpi());
    const Bounds big = windows->LabelBounds(label);
    windows->AttachLabel(label, 3, 2, font, windows->Dpi());
    EXPECT_GT(big.width, windows->LabelWidth(label)) << "bigger font";
    EXPECT_GT(big.height, windows->LabelBounds(label).height);

    windows->SetLabelText(label, "\xC2\xB5-20 dB"); // UTF-8 survives the way through UTF-16
    EXPECT_EQ(windows->LabelText(label), "\xC2\xB5-20 dB");
    // The window itself must hold the decoded character, not the two raw bytes: C2 B5 decodes to
    // (2 << 6) + 0x35 = 0xB5.
    EXPECT_NE(LabelWithText(L"\u00B5-20 dB"), nullptr);
    windows->SetLabelText(label, "");
    EXPECT_EQ(windows->LabelText(label), "");
    EXPECT_GT(windows->LabelBounds(label).height, 0) << "an empty label keeps a line's height";

    // Left and top are set separately, and each must keep what the other has set.
    windows->SetLabelLeft(label, 120);
    windows->SetLabelTop(label, 281);
    EXPECT_EQ(windows->LabelBounds(label).left, 120);
    EXPECT_EQ(windows->LabelBounds(label).top, 281);

    // The view is not shown in this test, so LabelVisible has to report the label's own setting
    // and not whether it can be seen on screen.
    windows->SetLabelVisible(label, true);
    EXPECT_TRUE(windows->LabelVisible(label));
    EXPECT_FALSE(windows->LabelVisible(LevelLabel(0)));
    windows->SetLabelVisible(label, false);
    EXPECT_FALSE(windows->LabelVisible(label));

    // Just below the range, the first index past the end, and far outside. Setters and getters
    // alike must throw instead of touching a label.
    for (int bad : {-1, kLabelCount, 1000}) {
        EXPECT_THROW(windows->SetLabelText(bad, "x"), OndavixError) << bad;
        EXPECT_THROW((void)windows->LabelWidth(bad), OndavixError) << bad;
        EXPECT_THROW(windows->SetLabelVisible(bad, true), OndavixError) << bad;
    }
}

TEST_F(ViewWindowsTest, PaintsColoursFrameCaptionAndLabelBackground)
{
    // The view stays hidden throughout. ClientSnapshot asks a window to paint into memory, so
    // nothing has to be on screen.
    windows->SetViewBounds({0, 0, 400, 300});
    // Window colours are COLORREF values, 0x00BBGGRR: here red 0x60, green 0x40 and blue 0x20.
    windows->SetViewColor(0x00204060);
    {
        ClientSnapshot view(View());
        // Shadow at the top left and highlight at the bottom right make the frame look sunken.
        // 399, 299 is the last pixel of a 400 by 300 view.
        EXPECT_EQ(view.Pixel(0, 0), GetSysColor(COLOR_BTNSHADOW)) << "sunken frame";
        EXPECT_EQ(view.Pixel(399, 299), GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    windows->SetInnerBounds({56, 1, 343, 280});
    {
        ClientSnapshot view(View());
        // Column 20 lies left of the inner panel, which starts at 56, and away from the frame, so
        // it shows the view's own background.
        EXPECT_EQ(view.Pixel(20, 150), 0x00204060u);
    }
    windows->SetBevelLowered(false);
    EXPECT_EQ(ClientSnapshot(View()).Pixel(0, 0), 0x00204060u);

    // A system colour constant is looked up.
    windows->SetViewColor(0xFF000000u | COLOR_HIGHLIGHT);
    // The getter returns the constant as it was set; the lookup happens for painting. A caller can
    // therefore store the value and set it again without losing the link to the system colour.
    EXPECT_EQ(windows->ViewColor(), 0xFF000000u | COLOR_HIGHLIGHT);
    EXPECT_EQ(ClientSnapshot(View()).Pixel(20, 150), GetSysColor(COLOR_HIGHLIGHT));

    // The placeholder shows the inner panel's colour and its white caption.
    windows->SetInnerColor(0x000000FF);
    ClientSnapshot picture(Placeholder());
    EXPECT_EQ(picture.Pixel(0, 0), 0x000000FFu);
    bool captionSeen = false;
    // Where the glyphs fall depends on the font, so the whole picture is searched. Only pure white
    // counts, which leaves out the blended edges of smoothed text.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.Pixel(x, y) == 0x00FFFFFFu) {
                captionSeen = true;
                // The placeholder is 343 by 280, with its centre near 171, 140. A caption drawn
                // from the top left corner would fail these two limits.
                EXPECT_GT(x, 100) << "caption centred";
                EXPECT_GT(y, 100);
            }
    EXPECT_TRUE(captionSeen);

    // A label stands on the view's colour, in its own font colour.
    windows->SetViewColor(0x00000000);
    windows->AttachLabel(0, 3, 2, FontSpec{"Verdana", 8, 0x0000FF00}, windows->Dpi());
    windows->SetLabelText(0, "-20 dB");
    ClientSnapshot label(LabelWithText(L"-20 dB"));
    // The top right corner is free of glyphs for this caption, so it must show the view's black.
    EXPECT_EQ(label.Pixel(label.width() - 1, 0), 0u);
    bool textSeen = false;
    // One pixel in the unblended font colour is proof enough; smoothing may mix all the others
    // with the background.
    for (int y = 0; y < label.height(); ++y)
        for (int x = 0; x < label.width(); ++x)
            textSeen = textSeen || label.Pixel(x, y) == 0x0000FF00u;
    EXPECT_TRUE(textSeen);
}

// Requests for the window thread reach the view there, once per request, when that thread pumps:
// a render thread that finds its device lost asks for the rebuild, a frame that ended with a DPI
// change it could not apply passes the change on, and the window's own DPI message is handled from
// the loop rather than inside the host's handling of the change.
TEST_F(ViewWindowsTest, RequestsForTheWindowThreadArriveThereWhenItPumps)
{
    constexpr UINT kDpiChangedAfterParent = 0x02E3;
    // The count is a reference to the sink's live counter. A copy would keep the value from before
    // the request, and the loop below would not see the delivery.
    struct Request {
        const char* name;
        std::function<void()> make;
        const int& count;
    };
    // Each worker is joined before make returns. This thread handles no messages while it waits,
    // so a worker that sent its request and waited for the answer would hang here; it has to post.
    const Request requests[] = {
        {"a lost renderer, from another thread",
         [this] { std::thread([this] { windows->PostRendererLost(); }).join(); }, events.rendererLostCount},
        {"a relayout, from another thread",
         [this] { std::thread([this] { windows->PostRelayout(); }).join(); }, events.relayouts},
        {"the window's DPI message", [this] { SendMessageW(View(), kDpiChangedAfterParent, 0, 0); },
         events.relayouts},
    };
    for (const Request& request : requests) {
        SCOPED_TRACE(request.name);
        const int before = request.count;
        request.make();
        // SendMessageW runs the window procedure at once on this thread, so for the DPI message
        // this shows that the view puts the work off to a later message.
        EXPECT_EQ(request.count, before) << "delivered before the window thread pumped";
        EXPECT_TRUE(PumpUntil([&] { return request.count > before; }, std::chrono::seconds(5)));
        // Keeps pumping a little after the first delivery so that a second one for the same
        // request would show up in the exact count below.
        PumpFor(std::chrono::milliseconds(20));
        EXPECT_EQ(request.count, before + 1);
    }
}

// What is on the inner panel's window after it was asked to repaint: a renderer's picture (here a
// colour drawn straight onto the window) stays while the panel is marked presenting.
TEST_F(ViewWindowsTest, APresentingInnerPanelOnlyAcceptsItsRepaints)
{
    windows->SetViewBounds({0, 0, 400, 300});
    // A hidden window gets no paint messages, so the view must be on screen before repaints can be
    // checked.
    windows->ShowView();
    windows->SetInnerColor(0x00336699);
    // The placeholder fills the inner panel and would cover the pixels read below.
    windows->SetPlaceholderVisible(false);
    // Lets the paints left over from showing and recolouring finish; a late one could wipe out the
    // drawn picture.
    PumpFor(std::chrono::milliseconds(50));
    constexpr COLORREF kPicture = RGB(255, 0, 255);
    // Puts a 40 by 40 block on the window, then forces a repaint. ASSERT_NE leaves only this
    // lambda when it fails, and it needs the lambda to return void.
    const auto drawPictureAndRepaint = [&] {
        HDC dc = GetDC(Inner());
        ASSERT_NE(dc, nullptr);
        RECT area{0, 0, 40, 40};
        SetDCBrushColor(dc, kPicture);
        FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
        ReleaseDC(Inner(), dc);
        // TRUE asks for the background to be erased too, so both erasing and painting get the
        // chance to destroy the picture. UpdateWindow then sends the paint message at once instead
        // of waiting for the queue.
        InvalidateRect(Inner(), nullptr, TRUE);
        UpdateWindow(Inner());
    };
    const auto pixel = [&] {
        HDC dc = GetDC(Inner());
        // 10, 10 lies inside the 40 by 40 block drawn above.
        const COLORREF colour = GetPixel(dc, 10, 10);
        ReleaseDC(Inner(), dc);
        return colour;
    };

    windows->SetInnerPresenting(true);
    drawPictureAndRepaint();
    EXPECT_EQ(pixel(), kPicture) << "the panel painted over the renderer's picture";
    // Leaving the picture alone is not enough: an area that is not validated keeps producing paint
    // messages without end.
    EXPECT_FALSE(GetUpdateRect(Inner(), nullptr, FALSE)) << "the repaint was not accepted";

    windows->SetInnerPresenting(false);
    drawPictureAndRepaint();
    EXPECT_EQ(pixel(), 0x00336699u) << "without a renderer the panel paints itself";
}

TEST_F(ViewWindowsTest, PlaceholderShowsItsPictureOrThePanelUnderIt)
{
    windows->SetViewBounds({0, 0, 400, 300});
    windows->SetInnerColor(0x00336699);
    // The cast gives null if the object behind the handle is of another class, which the assertion
    // turns into a clean failure.
    auto* placeholder = dynamic_cast<PlaceholderImage*>(Control::FromHandle(Placeholder()));
    ASSERT_NE(placeholder, nullptr);

    // Left half green, right half blue, rows from the top: the order and the stretch both show.
    const Picture picture{2, 2, {0x0000FF00, 0x000000FF, 0x0000FF00, 0x000000FF}};
    windows->SetPlaceholderPicture(picture);
    EXPECT_TRUE(placeholder->HasPicture());
    EXPECT_EQ(windows->PlaceholderPicture(), picture);
    ClientSnapshot shown(Placeholder());
    // Picture pixels are 0x00RRGGBB, while Pixel returns a COLORREF, 0x00BBGGRR. The picture's
    // 0x000000FF is therefore expected as RGB(0, 0, 255), not as red.
    EXPECT_EQ(shown.Pixel(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(shown.Pixel(0, shown.height() - 1), RGB(0, 255, 0));
    EXPECT_EQ(shown.Pixel(shown.width() - 1, shown.height() - 1), RGB(0, 0, 255)) << "stretched over the area";

    // A picture without pixels counts as none, and the panel's colour shows again.
    windows->SetPlaceholderPicture(Picture{});
    EXPECT_FALSE(placeholder->HasPicture());
    EXPECT_EQ(ClientSnapshot(Placeholder()).Pixel(0, 0), 0x00336699u);
}

TEST(ViewWindowsLifetime, RejectsAMissingParent)
{
    FakeViewEvents events;
    // A null handle and a non-null value that names no window must both be refused at creation,
    // before any window is built.
    EXPECT_THROW(CreateViewWindows(nullptr, events), OndavixError);
    EXPECT_THROW(CreateViewWindows(reinterpret_cast<HWND>(0x7FFF0010), events), OndavixError);
}

TEST(ViewWindowsLifetime, DestroysItsWindowsAndGdiObjects)
{
    HostWindow host;
    // Taken after the host exists, so the host's own objects are part of the baseline.
    const DWORD gdiBefore = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    std::vector<HGDIOBJ> fonts;
    // Repeating the whole life cycle makes a small leak visible: one object lost per round adds up
    // to 8, well over the 2 allowed at the end.
    for (int round = 0; round < 8; ++round) {
        FakeViewEvents events;
        auto windows = CreateViewWindows(host.handle(), events);
        windows->SetViewBounds({0, 0, 400, 300});
        windows->ShowView();
        for (int label = 0; label < kLabelCount; ++label) {
            windows->AttachLabel(label, 3, 2, FontSpec{"Verdana", 8 + label, 0x00FFFFFF}, windows->Dpi());
            windows->SetLabelText(label, "label " + std::to_string(label));
            windows->SetLabelVisible(label, true);
        }
        windows->SetInnerBounds({56, 1, 343, 280});
        UpdateWindow(host.handle());
        PumpFor(std::chrono::milliseconds(5));
        // Kept aside because the interface that hands out the handle is gone after the reset.
        HWND view = static_cast<HWND>(windows->ViewHandle());
        // Asks each child for its font. A child that answers with none is skipped, and the total
        // checked after the loop shows that exactly the labels have one.
        for (HWND child = GetWindow(view, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(child, WM_GETFONT, 0, 0)))
                fonts.push_back(font);
        windows.reset();
        EXPECT_FALSE(IsWindow(view));
    }
    EXPECT_EQ(fonts.size(), 8u * kLabelCount);
    // GetObjectType returns 0 for a handle that no longer names a GDI object. This check also
    // works where the objects are not counted.
    for (HGDIOBJ font : fonts)
        EXPECT_EQ(GetObjectType(font), 0u) << "label font deleted";
    // Wine does not count GDI objects (0); Windows does.
    const DWORD gdiAfter = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (gdiBefore != 0) {
        EXPECT_LE(gdiAfter, gdiBefore + 2);
    }
}

TEST(ViewWindowsLifetime, ReleasedOnAnotherThreadTheWindowsCloseOnTheirOwn)
{
    HostWindow host;
    FakeViewEvents events;
    auto windows = CreateViewWindows(host.handle(), events);
    HWND view = static_cast<HWND>(windows->ViewHandle());
    // Windows lets only the creating thread destroy a window, so this reset cannot close them
    // itself. This thread is blocked in join, so the reset must not wait for it either.
    std::thread([&] { windows.reset(); }).join();
    SendMessageW(view, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0); // reaches no released object
    EXPECT_TRUE(events.inputs.empty());
    // The windows close once their own thread handles messages again.
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(view); }, std::chrono::seconds(5)));
}

TEST(ViewWindowsLifetime, SurvivesTheHostWindowGoingFirst)
{
    HostWindow host;
    FakeViewEvents events;
    auto windows = CreateViewWindows(host.handle(), events);
    // The view hears of it once, while its inner panel (where a renderer presents) still exists.
    const HWND inner = static_cast<HWND>(windows->InnerHandle());
    int announced = 0;
    bool innerStillThere = false;
    // Windows sends WM_DESTROY to a window before its children, and by its WM_NCDESTROY the
    // children are gone. The announcement has to come early enough for a renderer to let go of the
    // inner panel.
    events.onWindowsDestroyed = [&] {
        ++announced;
        innerStillThere = IsWindow(inner) != FALSE;
    };
    host.Destroy();
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(innerStillThere);
    // The object outlives its windows. Calls that need them must throw from now on instead of
    // working on dead handles.
    EXPECT_THROW(windows->SetViewBounds({0, 0, 10, 10}), OndavixError);
    EXPECT_THROW(windows->SetLabelText(0, "x"), OndavixError);
    windows.reset(); // nothing left to destroy, no crash
}

} // namespace
} // namespace ondavix::testing
