// The demo window in this process, driven through the messages its controls send, with the
// real Ondavix.dll beside the test program and the engine's test-signal record devices.
#include "FftSizeChoice.h"
#include "MainForm.h"
#include "ViewMenu.h"

#include "ScreenPixels.h"
#include "bassengine/bass.h"
#include "ondavix/OndavixBinding.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quellmoor_tests {
namespace {

using quellmoor::ErrorButton;

class RecordingReporter final : public quellmoor::ErrorReporter {
public:
    void ShowError(HWND, const std::wstring& text, ErrorButton button) override
    {
        shown.emplace_back(text, button);
    }
    std::vector<std::pair<std::wstring, ErrorButton>> shown;
};

// Lets queued and sent messages (resizes, notifications, paint) run.
void PumpMessages(DWORD milliseconds = 50)
{
    const ULONGLONG end = GetTickCount64() + milliseconds;
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    } while (GetTickCount64() < end);
}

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

std::vector<HWND> ChildrenOf(HWND parent)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

BOOL CALLBACK CollectCaption(HWND window, LPARAM context)
{
    if (ClassOf(window) == L"TLabel" && IsWindowVisible(window))
        reinterpret_cast<std::vector<std::wstring>*>(context)->push_back(TextOf(window));
    return TRUE;
}

// Texts of the caption labels anywhere below `root`.
std::vector<std::wstring> CaptionTexts(HWND root)
{
    std::vector<std::wstring> texts;
    EnumChildWindows(root, CollectCaption, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

bool Contains(const std::vector<std::wstring>& texts, const std::wstring& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

RECT ClientRectOf(HWND window)
{
    RECT rect{};
    GetClientRect(window, &rect);
    return rect;
}

std::wstring MenuItemText(HMENU menu, UINT position)
{
    wchar_t text[128] = {};
    GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
    return text;
}

// The popup of the window's first menu bar item.
HMENU ViewPopup(HWND window)
{
    const HMENU bar = GetMenu(window);
    return bar != nullptr ? GetSubMenu(bar, 0) : nullptr;
}

bool ItemChecked(HMENU menu, UINT position)
{
    return (GetMenuState(menu, position, MF_BYPOSITION) & MF_CHECKED) != 0;
}

bool ItemGreyed(HMENU menu, UINT position)
{
    return (GetMenuState(menu, position, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) != 0;
}

// The topmost pixel of the spectrum line in a screen area (the yellow-red line's red end, which
// only its high values reach), waiting up to two seconds for a line to show.
std::optional<POINT> TopOfTheLine(const RECT& area)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        PumpMessages(100);
        const auto shot = ondavix::test::ReadScreen(area);
        if (!shot)
            return std::nullopt;
        for (int y = 0; y < shot->height; ++y)
            for (int x = 0; x < shot->width; ++x)
                if (((shot->At(x, y) >> 16) & 0xFF) > 120 && ((shot->At(x, y) >> 8) & 0xFF) < 200)
                    return POINT{x, y};
    }
    return std::nullopt;
}

// A control's rectangle in its parent's client coordinates.
RECT PlaceOf(HWND control)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

class QuellmoorFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        LoadOndavix();
        INITCOMMONCONTROLSEX commonControls{sizeof(commonControls), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&commonControls);
        ASSERT_TRUE(quellmoor::TForm1::RegisterClasses(GetModuleHandleW(nullptr)));
    }

    static void TearDownTestSuite() { UnloadOndavix(); }

    void SetUp() override
    {
        ASSERT_TRUE(OndavixLoaded) << "Ondavix.dll must sit beside the test program";
        quellmoor::FormOptions options;
        options.quitOnDestroy = false;
        form_ = std::make_unique<quellmoor::TForm1>(GetModuleHandleW(nullptr), reporter_, options);
        ASSERT_TRUE(form_->Create());
        form_->Show(SW_SHOWNOACTIVATE);
        PumpMessages();
    }

    void TearDown() override
    {
        form_.reset();
        PumpMessages();
        // The program leaves its last recording device to the end of the process, and so does
        // each form here: release them all, so that every test starts as a fresh program does.
        for (DWORD device = 0;; ++device) {
            if (BASS_RecordSetDevice(device))
                BASS_RecordFree();
            else if (BASS_ErrorGetCode() != BASS_ERROR_INIT)
                break; // past the last device
        }
    }

    // The number of the first record device whose name starts with `prefix`, -1 if none.
    int DeviceNamed(const std::wstring& prefix) const
    {
        const HWND list = form_->ComboBoxDevice();
        for (int item = 0; item < ComboBox_GetCount(list); ++item) {
            wchar_t text[256] = {};
            ComboBox_GetLBText(list, item, text);
            if (std::wstring(text).rfind(prefix, 0) == 0)
                return item;
        }
        return -1;
    }

    // Selects a list item and sends the notification the list sends when the user picks one.
    void PickItem(HWND list, int item)
    {
        ComboBox_SetCurSel(list, item);
        SendMessageW(form_->Handle(), WM_COMMAND,
                     MAKEWPARAM(GetDlgCtrlID(list), CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        PumpMessages();
    }

    void PickDevice(int device)
    {
        ASSERT_GE(device, 0);
        PickItem(form_->ComboBoxDevice(), device);
    }

    // A key press on a slider: the slider moves and tells the window.
    void PressKey(HWND control, WPARAM key)
    {
        SendMessageW(control, WM_KEYDOWN, key, 0);
        SendMessageW(control, WM_KEYUP, key, 0);
        PumpMessages();
    }

    void ClickCheckBox()
    {
        SendMessageW(form_->CheckBox1(), BM_CLICK, 0, 0);
        PumpMessages();
    }

    t_Tavorin_Params Params() const
    {
        t_Tavorin_Params params{};
        EXPECT_TRUE(OndavixGetParams(form_->CurrentView(), &params));
        return params;
    }

    // A new window that plays the tone file CTest made, as "--file" does.
    void ShowFormPlayingTheTone()
    {
        const char* tone = std::getenv("QUELLMOOR_TONE");
        ASSERT_NE(tone, nullptr) << "run through CTest, which makes the tone";
        const std::wstring path(tone, tone + std::strlen(tone));
        form_.reset();
        quellmoor::FormOptions options;
        options.quitOnDestroy = false;
        options.file = path;
        form_ = std::make_unique<quellmoor::TForm1>(GetModuleHandleW(nullptr), reporter_, options);
        ASSERT_TRUE(form_->Create());
        form_->Show(SW_SHOWNOACTIVATE);
        PumpMessages(300);
        ASSERT_TRUE(reporter_.shown.empty());
    }

    // What the menu sends for a click on an item of the View menu.
    void ClickViewItem(UINT position)
    {
        const UINT id = GetMenuItemID(ViewPopup(form_->Handle()), static_cast<int>(position));
        ASSERT_NE(id, static_cast<UINT>(-1));
        SendMessageW(form_->Handle(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
        PumpMessages();
    }

    t_Tavorin_Options Options() const
    {
        t_Tavorin_Options options{};
        options.Size = sizeof(options);
        EXPECT_TRUE(OndavixGetOptions(form_->CurrentView(), &options));
        return options;
    }

    // Puts the mouse at a screen point and lets the form's timer look, until the status strip
    // shows something (or nothing, as `expectText` says) or two seconds have gone.
    std::wstring StatusWithMouseAt(POINT screenPoint, bool expectText)
    {
        EXPECT_TRUE(SetCursorPos(screenPoint.x, screenPoint.y));
        std::wstring text;
        for (int attempt = 0; attempt < 40; ++attempt) {
            PumpMessages(50);
            text = TextOf(form_->ValueText());
            if (text.empty() != expectText)
                break;
        }
        return text;
    }

    // The view's own window: the one child of Panel1.
    HWND ViewWindow() const
    {
        const std::vector<HWND> children = ChildrenOf(form_->Panel1());
        return children.size() == 1 ? children.front() : nullptr;
    }

    RecordingReporter reporter_;
    std::unique_ptr<quellmoor::TForm1> form_;
};

TEST_F(QuellmoorFormTest, ListsTheRecordDevicesAndOffersEightFftSizes)
{
    EXPECT_GE(DeviceNamed(L"Test signal: tones"), 0);
    EXPECT_EQ(ComboBox_GetCurSel(form_->ComboBoxDevice()), CB_ERR);

    const HWND sizes = form_->ComboBoxFFTSize();
    ASSERT_EQ(ComboBox_GetCount(sizes), 8);
    EXPECT_EQ(ComboBox_GetCurSel(sizes), 5);
    wchar_t text[64] = {};
    ComboBox_GetLBText(sizes, 5, text);
    EXPECT_STREQ(text, L"4096 (default)");
    EXPECT_EQ(TextOf(form_->Handle()), L"Form1");
    // The designed client area with the status strip below the controls' rows.
    const RECT client = ClientRectOf(form_->Handle());
    EXPECT_EQ(client.right, 997);
    EXPECT_EQ(client.bottom, 382);
    EXPECT_EQ(PlaceOf(form_->TrackBar1()).top, 326);
    EXPECT_EQ(PlaceOf(form_->ValueText()).top, 364);
    EXPECT_EQ(TextOf(form_->ValueText()), L"");
}

TEST_F(QuellmoorFormTest, BeforeAnyDeviceEveryControlDoesNothing)
{
    PressKey(form_->TrackBar1(), VK_END);
    PressKey(form_->TrackBar2(), VK_END);
    PressKey(form_->TrackBar3(), VK_HOME);
    ClickCheckBox();
    PickItem(form_->ComboBoxFFTSize(), 2);
    SetWindowPos(form_->Handle(), nullptr, 0, 0, 1200, 600, SWP_NOMOVE | SWP_NOZORDER);
    PumpMessages();

    EXPECT_TRUE(reporter_.shown.empty());
    EXPECT_EQ(form_->CurrentView(), nullptr);
    EXPECT_TRUE(ChildrenOf(form_->Panel1()).empty());
}

TEST_F(QuellmoorFormTest, PickingADeviceShowsAViewWithCaptionsAndTheListedFftSize)
{
    // Slider and check box settings made before are not applied to the new view.
    PressKey(form_->TrackBar1(), VK_END);
    ClickCheckBox();
    PickDevice(DeviceNamed(L"Test signal: tones"));

    ASSERT_TRUE(reporter_.shown.empty()) << std::string(reporter_.shown.front().first.begin(),
                                                        reporter_.shown.front().first.end());
    ASSERT_NE(form_->CurrentView(), nullptr);
    const HWND view = ViewWindow();
    ASSERT_NE(view, nullptr);
    const RECT viewPlace = PlaceOf(view);
    const RECT panelClient = ClientRectOf(form_->Panel1());
    EXPECT_EQ(viewPlace.left, 0);
    EXPECT_EQ(viewPlace.top, 0);
    EXPECT_EQ(viewPlace.right, panelClient.right);
    EXPECT_EQ(viewPlace.bottom, panelClient.bottom);

    const t_Tavorin_Params params = Params();
    EXPECT_EQ(params.ShowText, -1);
    EXPECT_EQ(params.BASSFFTFlag, 0x80000005u);
    EXPECT_EQ(params.GFXZoom, 1.0);
    EXPECT_EQ(params.GFXScroll, 0.0);
    EXPECT_EQ(params.GFXAmplitude, 1.0);
    EXPECT_EQ(params.GradientGrid, 0);
    EXPECT_EQ(params.SpectrumColor, 0u);
    EXPECT_NE(OndavixGetChannel(form_->CurrentView()), 0u);

    const std::vector<std::wstring> captions = CaptionTexts(form_->Panel1());
    EXPECT_TRUE(Contains(captions, L"22 KHz"));
    EXPECT_TRUE(Contains(captions, L"  0 dB"));
    EXPECT_TRUE(Contains(captions, L"-75 dB"));
}

TEST_F(QuellmoorFormTest, ASecondDeviceReplacesTheView)
{
    PickDevice(DeviceNamed(L"Test signal: tones"));
    const HWND firstView = ViewWindow();
    ASSERT_NE(firstView, nullptr);
    const DWORD firstChannel = OndavixGetChannel(form_->CurrentView());

    PickDevice(DeviceNamed(L"Test signal: sweep"));
    EXPECT_TRUE(reporter_.shown.empty());
    EXPECT_FALSE(IsWindow(firstView));
    const HWND secondView = ViewWindow();
    ASSERT_NE(secondView, nullptr);
    const DWORD secondChannel = OndavixGetChannel(form_->CurrentView());
    EXPECT_NE(secondChannel, 0u);
    EXPECT_NE(secondChannel, firstChannel);
}

TEST_F(QuellmoorFormTest, SlidersCheckBoxAndFftListChangeTheView)
{
    PickDevice(DeviceNamed(L"Test signal: tones"));
    ASSERT_NE(form_->CurrentView(), nullptr);

    PressKey(form_->TrackBar1(), VK_END);  // position 100
    PressKey(form_->TrackBar2(), VK_END);  // position 100
    PressKey(form_->TrackBar3(), VK_HOME); // position 1
    t_Tavorin_Params params = Params();
    EXPECT_DOUBLE_EQ(params.GFXZoom, 10.0);
    EXPECT_DOUBLE_EQ(params.GFXScroll, 1.0);
    EXPECT_DOUBLE_EQ(params.GFXAmplitude, 0.1);
    std::vector<std::wstring> captions = CaptionTexts(form_->Panel1());
    EXPECT_TRUE(Contains(captions, L"20 dB")); // amplitude 0.1 lifts the top line by 20 dB
    // Zoomed into the top tenth of the band: the overview's frequencies are gone.
    EXPECT_FALSE(Contains(captions, L"11 KHz"));
    EXPECT_FALSE(Contains(captions, L"16.5 KHz"));

    PressKey(form_->TrackBar1(), VK_HOME); // position 10: the whole band again
    EXPECT_DOUBLE_EQ(Params().GFXZoom, 1.0);

    ClickCheckBox();
    params = Params();
    EXPECT_EQ(params.FontColor, 0u);
    EXPECT_EQ(params.GradientGrid, -1);
    EXPECT_EQ(params.SpectrumBackColor, static_cast<uint32_t>(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(params.BackgroundColorText, 0xFF00000Fu);
    EXPECT_EQ(params.GridColor, static_cast<uint32_t>(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(params.SpectrumColor, 1u);
    EXPECT_EQ(params.BorderStyle, 1);
    ClickCheckBox();
    params = Params();
    EXPECT_EQ(params.FontColor, 0xFFFFFFu);
    EXPECT_EQ(params.GradientGrid, 0);
    EXPECT_EQ(params.SpectrumBackColor, 0u);
    EXPECT_EQ(params.GridColor, 0x33333333u);
    EXPECT_EQ(params.SpectrumColor, 0u);
    EXPECT_EQ(params.BorderStyle, 0);

    for (int item = 0; item < 8; ++item) {
        PickItem(form_->ComboBoxFFTSize(), item);
        EXPECT_EQ(Params().BASSFFTFlag, *quellmoor::FftFlagOfItem(item)) << "item " << item;
    }
    EXPECT_TRUE(reporter_.shown.empty());
}

// A view that cannot report its record (it has no renderer): the record is not written back, and
// what the handler does after the write still happens. The slots stand in for the library's
// exports; rebuilds go on to the real one.
int unreadableSetParamsCalls = 0;
int unreadableReInitializeCalls = 0;
t_Tavorin_ReInitialize realReInitialize = nullptr;

int32_t ONDAVIX_CALL UnreadableGetParams(t_Tavorin_Display, t_Tavorin_Params*)
{
    return 0;
}

int32_t ONDAVIX_CALL CountedSetParams(t_Tavorin_Display, const t_Tavorin_Params*)
{
    ++unreadableSetParamsCalls;
    return 0;
}

int32_t ONDAVIX_CALL CountedReInitialize(t_Tavorin_Display display)
{
    ++unreadableReInitializeCalls;
    return realReInitialize(display);
}

class UnreadableRecordTest : public QuellmoorFormTest {
protected:
    void SetUp() override
    {
        QuellmoorFormTest::SetUp();
        realGetParams_ = OndavixGetParams;
        realSetParams_ = OndavixSetParams;
        realReInitialize = OndavixReInitialize;
    }
    void TearDown() override
    {
        OndavixGetParams = realGetParams_;
        OndavixSetParams = realSetParams_;
        OndavixReInitialize = realReInitialize;
        QuellmoorFormTest::TearDown();
    }
    void MakeRecordUnreadable()
    {
        unreadableSetParamsCalls = 0;
        unreadableReInitializeCalls = 0;
        OndavixGetParams = UnreadableGetParams;
        OndavixSetParams = CountedSetParams;
        OndavixReInitialize = CountedReInitialize;
    }

    t_Tavorin_GetParams realGetParams_ = nullptr;
    t_Tavorin_SetParams realSetParams_ = nullptr;
};

TEST_F(UnreadableRecordTest, ModernStillRebuildsTheView)
{
    PickDevice(DeviceNamed(L"Test signal: tones"));
    ASSERT_NE(form_->CurrentView(), nullptr);
    MakeRecordUnreadable();

    ClickCheckBox();

    EXPECT_EQ(unreadableSetParamsCalls, 0) << "an all-zero record was written";
    EXPECT_EQ(unreadableReInitializeCalls, 1);
}

TEST_F(UnreadableRecordTest, PickingADeviceStillBindsTheRecording)
{
    MakeRecordUnreadable();

    PickDevice(DeviceNamed(L"Test signal: tones"));

    ASSERT_NE(form_->CurrentView(), nullptr);
    EXPECT_EQ(unreadableSetParamsCalls, 0);
    EXPECT_NE(OndavixGetChannel(form_->CurrentView()), 0u) << "the steps after the skipped writes did not run";
}

TEST_F(QuellmoorFormTest, TheViewOnTheScreenFollowsTheRecordedSignal)
{
    // The sweep moves its peak across the band; a view that reads the recording shows another
    // picture on the screen a moment later, a view that keeps its first line shows the same one.
    PickDevice(DeviceNamed(L"Test signal: sweep"));
    ASSERT_TRUE(reporter_.shown.empty());
    const HWND view = ViewWindow();
    ASSERT_NE(view, nullptr);
    const HWND inner = FindWindowExW(view, nullptr, L"TPanelSpectrum", nullptr);
    ASSERT_NE(inner, nullptr);
    const RECT area = ondavix::test::ScreenRectOfClient(inner);
    // First a line on the screen (the view's first frames may take a while under emulation), then
    // four changes of the picture after it, each read compared with the one before.
    std::optional<POINT> line;
    const ULONGLONG lineDeadline = GetTickCount64() + 30000;
    do {
        line = TopOfTheLine(area);
    } while (!line && GetTickCount64() < lineDeadline);
    ASSERT_TRUE(line.has_value()) << "no line on the screen";
    auto previous = ondavix::test::ReadScreen(area);
    ASSERT_TRUE(previous.has_value());
    int changes = 0;
    const ULONGLONG deadline = GetTickCount64() + 30000;
    while (changes < 4 && GetTickCount64() < deadline) {
        PumpMessages(100);
        auto later = ondavix::test::ReadScreen(area);
        ASSERT_TRUE(later.has_value());
        if (later->pixels != previous->pixels) {
            ++changes;
            previous = std::move(later);
        }
    }
    EXPECT_GE(changes, 4) << "the picture on the screen did not follow the sweep";
    // The recording is read by the view itself, with no WASAPI output in between.
    EXPECT_NE(OndavixGetChannel(form_->CurrentView()), 0u);
}

TEST_F(QuellmoorFormTest, AFileGivenOnTheCommandLinePlaysAndItsToneShowsWhereItBelongs)
{
    ShowFormPlayingTheTone();
    if (HasFatalFailure())
        return;
    const HWND list = form_->ComboBoxDevice();
    wchar_t text[256] = {};
    ComboBox_GetLBText(list, ComboBox_GetCurSel(list), text);
    EXPECT_STREQ(text, L"File: quellmoor-tone-2k.wav");
    ASSERT_NE(form_->CurrentView(), nullptr);
    EXPECT_NE(OndavixGetChannel(form_->CurrentView()), 0u);

    // 2 kHz in the default 4096 values of 44100 Hz lies at value 2000 * 8192 / 44100 = 371.5; with
    // the scene's numbers (x step 2048 / 4096 * 0.9175, world scale 0.006394, camera at 5.99712,
    // 14.99 in front of the line, cot(pi/8) = 2.4142134) that is 0.1048 of the panel's width.
    const HWND inner = FindWindowExW(ViewWindow(), nullptr, L"TPanelSpectrum", nullptr);
    ASSERT_NE(inner, nullptr);
    const RECT area = ondavix::test::ScreenRectOfClient(inner);
    const double expectedX = (1.0 + 2.4142134 * (371.5 * 0.45875 * 0.006394 - 5.99712) / 14.99) / 2.0 *
                             (area.right - area.left);
    // The line may show flat first, until the engine has the file's first blocks in the spectrum:
    // under 32-bit emulation that takes a few seconds. Wait for it to rise, within a deadline.
    std::optional<POINT> top;
    const ULONGLONG deadline = GetTickCount64() + 30000;
    do {
        top = TopOfTheLine(area);
    } while (top && top->y >= (area.bottom - area.top) * 6 / 10 && GetTickCount64() < deadline);
    ASSERT_TRUE(top.has_value()) << "no line on the screen";
    EXPECT_NEAR(top->x, expectedX, 4.0) << "the tone's peak is not where 2 kHz belongs";
    EXPECT_LT(top->y, (area.bottom - area.top) * 6 / 10) << "the peak does not rise above the flat line";
}

TEST_F(QuellmoorFormTest, GrowingTheWindowMovesTheBottomRightControlsAndRealignsTheView)
{
    PickDevice(DeviceNamed(L"Test signal: tones"));
    const RECT sliderBefore = PlaceOf(form_->TrackBar1());
    const RECT labelBefore = PlaceOf(form_->Label5());
    const RECT devicesBefore = PlaceOf(form_->ComboBoxDevice());
    const RECT panelBefore = ClientRectOf(form_->Panel1());

    RECT frame{};
    GetWindowRect(form_->Handle(), &frame);
    SetWindowPos(form_->Handle(), nullptr, 0, 0, frame.right - frame.left + 100,
                 frame.bottom - frame.top + 50, SWP_NOMOVE | SWP_NOZORDER);
    PumpMessages(200);

    const RECT sliderAfter = PlaceOf(form_->TrackBar1());
    EXPECT_EQ(sliderAfter.left, sliderBefore.left + 100);
    EXPECT_EQ(sliderAfter.top, sliderBefore.top + 50);
    const RECT labelAfter = PlaceOf(form_->Label5());
    EXPECT_EQ(labelAfter.left, labelBefore.left);
    EXPECT_EQ(labelAfter.top, labelBefore.top);
    const RECT devicesAfter = PlaceOf(form_->ComboBoxDevice());
    EXPECT_EQ(devicesAfter.left, devicesBefore.left);
    EXPECT_EQ(devicesAfter.top, devicesBefore.top);

    const RECT panelAfter = ClientRectOf(form_->Panel1());
    EXPECT_EQ(panelAfter.right, panelBefore.right + 100);
    EXPECT_EQ(panelAfter.bottom, panelBefore.bottom + 50);
    const HWND view = ViewWindow();
    ASSERT_NE(view, nullptr);
    const RECT viewAfter = PlaceOf(view);
    EXPECT_EQ(viewAfter.right, panelAfter.right);
    EXPECT_EQ(viewAfter.bottom, panelAfter.bottom);
}

TEST_F(QuellmoorFormTest, TheViewMenuOffersItsFeaturesChoicesAndSavingAllAtTheirDefaults)
{
    const HMENU bar = GetMenu(form_->Handle());
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 1);
    EXPECT_EQ(MenuItemText(bar, 0), L"&View");
    const HMENU popup = ViewPopup(form_->Handle());
    ASSERT_NE(popup, nullptr);
    // Seven features, a separator, three weightings, a separator, six band counts, a separator,
    // four frame rates, a separator and the saving.
    const std::array<std::wstring, 25> texts{
        L"&Logarithmic frequency scale", L"&Smoothing", L"&Peak hold", L"&History", L"Levels in &dB", L"&VSync",
        L"&Idle when silent", L"",
        L"&No weighting", L"&A weighting", L"&C weighting", L"",
        L"No &bands (line)", L"&Octave bands", L"1/&3 octave bands", L"1/&6 octave bands", L"1/1&2 octave bands",
        L"1/2&4 octave bands", L"",
        L"Frame rate: no &limit", L"Frame rate: &30 per second", L"Frame rate: &60 per second",
        L"Frame rate: 1&20 per second", L"", L"Sa&ve spectrum as CSV..."};
    ASSERT_EQ(GetMenuItemCount(popup), static_cast<int>(texts.size()));
    for (UINT item = 0; item < texts.size(); ++item) {
        EXPECT_EQ(MenuItemText(popup, item), texts[item]) << "item " << item;
        if (texts[item].empty())
            continue;
        // The defaults: every feature off, no weighting, no bands and no frame rate limit chosen.
        EXPECT_EQ(ItemChecked(popup, item), item == 8 || item == 12 || item == 19) << "item " << item;
        EXPECT_FALSE(ItemGreyed(popup, item)) << "item " << item;
    }
}

// The fields each item switches, and what they hold when it is on.
struct FeatureFields {
    std::int32_t frequencyScale;
    double attackMs;
    double releaseMs;
    bool peakHold;
    std::int32_t historyLines;
    std::int32_t amplitudeScale = 0;
    bool vsync = false;
    bool idleWhenSilent = false;
    std::int32_t frameRateLimit = 0;
};

FeatureFields FieldsOf(const t_Tavorin_Options& options)
{
    return {options.FrequencyScale, options.AttackMs,     options.ReleaseMs,
            options.PeakHold != 0,  options.HistoryLines, options.AmplitudeScale,
            options.VSync != 0,     options.IdleWhenSilent != 0, options.FrameRateLimit};
}

void ExpectFields(const FeatureFields& actual, const FeatureFields& expected)
{
    EXPECT_EQ(actual.frequencyScale, expected.frequencyScale);
    EXPECT_EQ(actual.attackMs, expected.attackMs);
    EXPECT_EQ(actual.releaseMs, expected.releaseMs);
    EXPECT_EQ(actual.peakHold, expected.peakHold);
    EXPECT_EQ(actual.historyLines, expected.historyLines);
    EXPECT_EQ(actual.amplitudeScale, expected.amplitudeScale);
    EXPECT_EQ(actual.vsync, expected.vsync);
    EXPECT_EQ(actual.idleWhenSilent, expected.idleWhenSilent);
    EXPECT_EQ(actual.frameRateLimit, expected.frameRateLimit);
}

constexpr FeatureFields kAllOff{0, 0.0, 0.0, false, 0};

TEST_F(QuellmoorFormTest, EachViewMenuItemSwitchesItsOptionOnAndOffAndNothingElse)
{
    PickDevice(DeviceNamed(L"Test signal: tones"));
    ASSERT_NE(form_->CurrentView(), nullptr);
    const HMENU popup = ViewPopup(form_->Handle());
    const t_Tavorin_Options before = Options();
    ExpectFields(FieldsOf(before), kAllOff);

    struct Case {
        UINT item;
        FeatureFields on;
    };
    const std::array<Case, 7> cases{{
        {0, {1, 0.0, 0.0, false, 0}},                          // logarithmic scale
        {1, {0, 10.0, 300.0, false, 0}},                       // smoothing
        {2, {0, 0.0, 0.0, true, 0}},                           // peak hold
        {3, {0, 0.0, 0.0, false, 32}},                         // 32 lines of history
        {4, {0, 0.0, 0.0, false, 0, TAVORIN_AMPLITUDE_DB}},    // levels in dB
        {5, {0, 0.0, 0.0, false, 0, 0, true, false}},          // vsync
        {6, {0, 0.0, 0.0, false, 0, 0, false, true}},          // idle when silent
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.item);
        ClickViewItem(c.item);
        t_Tavorin_Options options = Options();
        ExpectFields(FieldsOf(options), c.on);
        EXPECT_TRUE(ItemChecked(popup, c.item));
        // Read, changed, written back: what the item does not switch keeps the library's values.
        EXPECT_EQ(options.LowFrequency, before.LowFrequency);
        EXPECT_EQ(options.HighFrequency, before.HighFrequency);
        EXPECT_EQ(options.PeakColor, before.PeakColor);
        EXPECT_EQ(options.PeakHoldMs, before.PeakHoldMs);
        EXPECT_EQ(options.PeakFallDbPerSecond, before.PeakFallDbPerSecond);

        ClickViewItem(c.item);
        ExpectFields(FieldsOf(Options()), kAllOff);
        EXPECT_FALSE(ItemChecked(popup, c.item));
    }
    EXPECT_TRUE(reporter_.shown.empty());
}

// A weighting, band count or frame rate limit is one choice of its group: picking one writes its value
// and moves the radio mark to it, leaving every other field as the library had it; a later view gets
// the choice.
TEST_F(QuellmoorFormTest, WeightingBandAndFrameRateItemsChooseOneValueOfTheirGroup)
{
    PickDevice(DeviceNamed(L"Test signal: tones"));
    ASSERT_NE(form_->CurrentView(), nullptr);
    const HMENU popup = ViewPopup(form_->Handle());
    const t_Tavorin_Options before = Options();
    struct Case {
        UINT item;
        std::int32_t weighting;
        std::int32_t bands;
        std::int32_t frameRate;
    };
    const Case cases[] = {
        {9, TAVORIN_WEIGHTING_A, 0, 0},     {10, TAVORIN_WEIGHTING_C, 0, 0},    {8, TAVORIN_WEIGHTING_NONE, 0, 0},
        {13, TAVORIN_WEIGHTING_NONE, 1, 0}, {14, TAVORIN_WEIGHTING_NONE, 3, 0}, {15, TAVORIN_WEIGHTING_NONE, 6, 0},
        {16, TAVORIN_WEIGHTING_NONE, 12, 0}, {17, TAVORIN_WEIGHTING_NONE, 24, 0}, {12, TAVORIN_WEIGHTING_NONE, 0, 0},
        {20, TAVORIN_WEIGHTING_NONE, 0, 30}, {21, TAVORIN_WEIGHTING_NONE, 0, 60}, {22, TAVORIN_WEIGHTING_NONE, 0, 120},
        {19, TAVORIN_WEIGHTING_NONE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.item);
        ClickViewItem(c.item);
        const t_Tavorin_Options options = Options();
        EXPECT_EQ(options.Weighting, c.weighting);
        EXPECT_EQ(options.BandsPerOctave, c.bands);
        ExpectFields(FieldsOf(options), {0, 0.0, 0.0, false, 0, 0, false, false, c.frameRate});
        EXPECT_EQ(options.MinDb, before.MinDb);
        EXPECT_EQ(options.MaxDb, before.MaxDb);
        EXPECT_EQ(options.LevelOffsetDb, before.LevelOffsetDb);
        const UINT group = c.item < 12 ? 8 : c.item < 19 ? 12 : 19;
        const UINT groupSize = c.item < 12 ? 3 : c.item < 19 ? 6 : 4;
        for (UINT item = group; item < group + groupSize; ++item)
            EXPECT_EQ(ItemChecked(popup, item), item == c.item) << "item " << item;
    }
    ClickViewItem(9);
    ClickViewItem(21);
    PickDevice(DeviceNamed(L"Test signal: sweep"));
    ASSERT_NE(form_->CurrentView(), nullptr);
    EXPECT_EQ(Options().Weighting, TAVORIN_WEIGHTING_A) << "the next view gets the choice";
    EXPECT_EQ(Options().FrameRateLimit, 60) << "the next view gets the choice";
    EXPECT_TRUE(reporter_.shown.empty());
}

// "Save spectrum as CSV..." writes the frame on the screen: a header line and one line per point
// of the view's spectrum, five numbers each, frequencies rising; with no view it says there is
// nothing to save.
TEST_F(QuellmoorFormTest, SavingTheSpectrumWritesAHeaderAndOneLinePerPoint)
{
    wchar_t folder[MAX_PATH] = {};
    ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
    const std::wstring path = std::wstring(folder) + L"quellmoor-spectrum-test.csv";
    DeleteFileW(path.c_str());
    int asked = 0;
    form_->SetSpectrumPathChooser([&]() -> std::optional<std::wstring> {
        ++asked;
        return path;
    });
    ClickViewItem(quellmoor::kSaveSpectrumPosition);
    EXPECT_EQ(asked, 0) << "no view, nothing to save";
    ASSERT_EQ(reporter_.shown.size(), 1u);
    reporter_.shown.clear();

    PickDevice(DeviceNamed(L"Test signal: tones"));
    ASSERT_NE(form_->CurrentView(), nullptr);
    for (int wait = 0; wait < 100 && OndavixGetSpectrum(form_->CurrentView(), nullptr, 0) == 0; ++wait)
        PumpMessages(50);
    const int32_t points = OndavixGetSpectrum(form_->CurrentView(), nullptr, 0);
    ASSERT_GT(points, 0);
    ClickViewItem(quellmoor::kSaveSpectrumPosition);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(reporter_.shown.empty());

    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::string text(4 << 20, '\0');
    DWORD read = 0;
    ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
    CloseHandle(file);
    DeleteFileW(path.c_str());
    text.resize(read);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "frequency_hz,low_hz,high_hz,level_db,peak_db");
    // The default FFT size of the demo's view: the line's points (the size may have been read
    // between two frames of the same size only).
    EXPECT_EQ(static_cast<int32_t>(lines.size() - 1), points);
    double previous = 0.0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        double values[5] = {};
        const char* cursor = lines[i].c_str();
        for (int k = 0; k < 5; ++k) {
            char* end = nullptr;
            values[k] = std::strtod(cursor, &end);
            ASSERT_NE(end, cursor) << lines[i];
            cursor = *end == ',' ? end + 1 : end;
        }
        EXPECT_GT(values[0], previous) << lines[i];
        EXPECT_LT(values[1], values[0]) << lines[i];
        EXPECT_GT(values[2], values[0]) << lines[i];
        EXPECT_GE(values[3], -200.0) << lines[i];
        previous = values[0];
    }
}

TEST_F(QuellmoorFormTest, FeaturesSwitchedOnStayOnForEveryLaterView)
{
    // Before there is any view the menu takes the choice; the first view gets it.
    ClickViewItem(2);
    ClickViewItem(3);
    const HMENU popup = ViewPopup(form_->Handle());
    EXPECT_TRUE(ItemChecked(popup, 2));
    EXPECT_TRUE(ItemChecked(popup, 3));

    const FeatureFields peakAndHistory{0, 0.0, 0.0, true, 32};
    PickDevice(DeviceNamed(L"Test signal: tones"));
    ASSERT_NE(form_->CurrentView(), nullptr);
    ExpectFields(FieldsOf(Options()), peakAndHistory);

    ClickViewItem(0);
    PickDevice(DeviceNamed(L"Test signal: sweep"));
    ASSERT_NE(form_->CurrentView(), nullptr);
    ExpectFields(FieldsOf(Options()), {1, 0.0, 0.0, true, 32});
    EXPECT_TRUE(ItemChecked(popup, 0));
    EXPECT_FALSE(ItemChecked(popup, 1));
}

// Level in dB of a status text "F KHz  L dB", or nothing when it does not read so.
std::optional<double> LevelOfStatus(const std::wstring& text)
{
    const std::size_t gap = text.find(L"  ");
    if (gap == std::wstring::npos || text.size() < 3 || text.substr(text.size() - 3) != L" dB")
        return std::nullopt;
    return std::wcstod(text.c_str() + gap + 2, nullptr);
}

TEST_F(QuellmoorFormTest, TheStatusStripShowsTheToneUnderTheMouseAndNothingElsewhere)
{
    ShowFormPlayingTheTone();
    if (HasFatalFailure())
        return;
    // Zoom 10 from the low end: 2.4 pixels per value, so that a pixel names one value or its
    // neighbour and not four.
    PressKey(form_->TrackBar1(), VK_END);
    const HWND view = ViewWindow();
    ASSERT_NE(view, nullptr);
    const HWND inner = FindWindowExW(view, nullptr, L"TPanelSpectrum", nullptr);
    ASSERT_NE(inner, nullptr);
    const RECT area = ondavix::test::ScreenRectOfClient(inner);
    // The screen shows the zoomed picture a few frames after the key, and the tone's blocks may come
    // later still: wait until the peak stands where 2 kHz belongs at zoom 10 from the low end (the
    // camera where zoom 1 has it, the line ten times as wide: 0.8946 of the panel's width).
    const double zoomedX = (1.0 + 2.4142134 * (371.5 * 0.45875 * 0.006394 * 10.0 - 5.99712) / 14.99) / 2.0 *
                           (area.right - area.left);
    std::optional<POINT> top;
    const ULONGLONG deadline = GetTickCount64() + 30000;
    do {
        top = TopOfTheLine(area);
    } while ((!top || std::abs(top->x - zoomedX) > 4.0) && GetTickCount64() < deadline);
    ASSERT_TRUE(top.has_value()) << "no line on the screen";
    ASSERT_NEAR(top->x, zoomedX, 4.0) << "the zoomed peak never reached the screen";
    const POINT peak{area.left + top->x, area.top + top->y};

    // The tone: 2000 Hz lies between values 371 and 372 (5.3833 Hz apart at 44100 Hz and 8192
    // samples), 0.52 and 0.48 of a value away. sox writes the sine at amplitude 0.705 (-3.04 dB),
    // the engine scales a sine at a value's centre to its amplitude, and its Hann window loses
    // 1.59 and 1.36 dB that far off the centre: -4.63 and -4.40 dB. A pixel to either side
    // reaches at most one value further, 1993 to 2013 Hz.
    double highest = -1000.0;
    for (int dx = -3; dx <= 3; ++dx) {
        const std::wstring text = StatusWithMouseAt({peak.x + dx, peak.y}, true);
        SCOPED_TRACE(testing::Message() << "dx " << dx << ": " << std::string(text.begin(), text.end()));
        EXPECT_EQ(text.rfind(L"2.0 KHz  ", 0), 0u);
        const std::optional<double> level = LevelOfStatus(text);
        ASSERT_TRUE(level.has_value());
        highest = std::max(highest, *level);
    }
    EXPECT_GE(highest, -5.0);
    EXPECT_LE(highest, -4.0);

    // Nothing where the line is not what the mouse is over.
    const RECT viewRect = ondavix::test::ScreenRectOfClient(view);
    const POINT viewCorner{viewRect.left + 1, viewRect.top + 1};
    ASSERT_FALSE(PtInRect(&area, viewCorner)) << "the captions' margin is gone";
    RECT slider{};
    GetWindowRect(form_->TrackBar1(), &slider);
    RECT frame{};
    GetWindowRect(form_->Handle(), &frame);
    struct Place {
        const char* what;
        POINT point;
    };
    const std::array<Place, 3> elsewhere{{
        {"the view's caption margin", viewCorner},
        {"a slider", {(slider.left + slider.right) / 2, (slider.top + slider.bottom) / 2}},
        {"beside the window", {frame.right + 10, frame.bottom + 10}},
    }};
    for (const Place& place : elsewhere) {
        StatusWithMouseAt(peak, true);
        const std::wstring text = StatusWithMouseAt(place.point, false);
        EXPECT_EQ(text, L"") << place.what;
    }

    // A window over the view hides the line under it. (A static control without SS_NOTIFY lets
    // the mouse through to what lies below, as if it were not there.)
    StatusWithMouseAt(peak, true);
    const HWND cover = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, WC_STATICW, L"",
                                       WS_POPUP | WS_VISIBLE | SS_NOTIFY, peak.x - 20, peak.y - 20, 40, 40, nullptr,
                                       nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(StatusWithMouseAt(peak, false), L"") << "a covered view";
    DestroyWindow(cover);
    EXPECT_NE(StatusWithMouseAt(peak, true), L"") << "uncovered again";
}

// A library from before the options, with the eight first exports only: this program runs beside
// one (its own CTest entry), and the binding leaves the three later slots NULL.
class OlderLibraryTest : public QuellmoorFormTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OndavixLoaded) << "no library beside the program";
        ASSERT_EQ(OndavixGetOptions, nullptr) << "run beside a library with the options";
        ASSERT_EQ(OndavixSetOptions, nullptr);
        ASSERT_EQ(OndavixGetValueAt, nullptr);
        QuellmoorFormTest::SetUp();
    }
};

TEST_F(OlderLibraryTest, TheViewMenuIsGreyedAndTheStatusStripStaysEmpty)
{
    const HMENU popup = ViewPopup(form_->Handle());
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(GetMenuItemCount(popup), 25);
    for (UINT item = 0; item < 25; ++item) {
        if (!MenuItemText(popup, item).empty()) {
            EXPECT_TRUE(ItemGreyed(popup, item)) << "item " << item;
        }
    }

    // A command that arrives all the same changes nothing.
    ClickViewItem(2);
    EXPECT_FALSE(ItemChecked(popup, 2));
    PickDevice(DeviceNamed(L"Test signal: tones"));
    ASSERT_NE(form_->CurrentView(), nullptr);
    SendMessageW(form_->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    EXPECT_TRUE(ItemGreyed(popup, 2));

    const RECT area = ondavix::test::ScreenRectOfClient(ViewWindow());
    EXPECT_EQ(StatusWithMouseAt({(area.left + area.right) / 2, (area.top + area.bottom) / 2}, true), L"");
    EXPECT_TRUE(reporter_.shown.empty());
}

TEST_F(QuellmoorFormTest, WithoutTheLibraryPickingADeviceSaysSoAndCreatesNothing)
{
    ASSERT_TRUE(UnloadOndavix());
    PickDevice(DeviceNamed(L"Test signal: tones"));
    const bool reloaded = LoadOndavix();

    ASSERT_EQ(reporter_.shown.size(), 1u);
    EXPECT_EQ(reporter_.shown.front().first, quellmoor::kLibraryMissingMessage);
    EXPECT_EQ(reporter_.shown.front().second, ErrorButton::Ok);
    EXPECT_EQ(form_->CurrentView(), nullptr);
    EXPECT_TRUE(ChildrenOf(form_->Panel1()).empty());
    EXPECT_TRUE(reloaded);
}

} // namespace
} // namespace quellmoor_tests
