#include "MainForm.h"

#include "BevelPanel.h"
#include "ColourScheme.h"
#include "FftSizeChoice.h"
#include "LineValueText.h"
#include "ValueUnderCursor.h"

#include "bassengine/bass.h"

#include <commctrl.h>
#include <windowsx.h>

#include <cwchar>
#include <vector>

namespace quellmoor {

namespace {

constexpr wchar_t kFormClassName[] = L"TForm1";
constexpr wchar_t kFormCaption[] = L"Form1";
constexpr int kDesignClientWidth = 997;
// The controls' rows take 362 pixels; the status strip below them 20 more.
constexpr int kDesignClientHeight = 382;
constexpr UINT kPreselectDeviceMessage = WM_APP + 2;
constexpr UINT kPlayFileRequest = WM_APP + 3;
// Often enough that the text follows the mouse without a visible lag, seldom enough to cost
// nothing next to the view's own drawing.
constexpr UINT kValueUnderCursorMs = 50;
constexpr UINT_PTR kValueTimerId = 1;

// Far more record devices than any system has: a BASS that never stops listing devices
// must not hang the program.
constexpr int kMaxRecordDevices = 256;

enum ControlId : int {
    IdLabel1 = 101,
    IdLabel2,
    IdLabel3,
    IdLabel4,
    IdLabel5,
    IdPanel1,
    IdTrackBar1,
    IdTrackBar2,
    IdTrackBar3,
    IdCheckBox1,
    IdComboBoxFFTSize,
    IdComboBoxDevice,
    IdValueText,
    IdViewMenuFirst = 201, // and the three ids after it
};

constexpr unsigned kRightBottom = AnchorRight | AnchorBottom;
constexpr unsigned kLeftTop = AnchorLeft | AnchorTop;
constexpr unsigned kAllEdges = AnchorLeft | AnchorTop | AnchorRight | AnchorBottom;
constexpr unsigned kBottomEdge = AnchorLeft | AnchorRight | AnchorBottom;

// BASS records into its own buffer; the view reads the FFT frames from the channel itself,
// so the samples handed over here are not needed.
BOOL BASSENGINE_CALL RecordingCallback(HRECORD, const void*, DWORD, void*)
{
    return TRUE;
}

std::wstring FromAnsi(const char* text)
{
    if (text == nullptr || *text == '\0')
        return {};
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 1)
        return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length - 1));
    return wide;
}

void ConfigureTrackBar(HWND trackBar, int minimum, int maximum, int position, int tickFrequency)
{
    SendMessageW(trackBar, TBM_SETRANGEMIN, FALSE, minimum);
    SendMessageW(trackBar, TBM_SETRANGEMAX, FALSE, maximum);
    SendMessageW(trackBar, TBM_SETTICFREQ, static_cast<WPARAM>(tickFrequency), 0);
    SendMessageW(trackBar, TBM_SETPAGESIZE, 0, 2);
    SendMessageW(trackBar, TBM_SETPOS, TRUE, position);
}

int TrackBarPosition(HWND trackBar)
{
    return static_cast<int>(SendMessageW(trackBar, TBM_GETPOS, 0, 0));
}

// Where the window goes: centred on the work area of the primary monitor.
POINT CentredOrigin(int width, int height)
{
    RECT workArea{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    return {workArea.left + (workArea.right - workArea.left - width) / 2,
            workArea.top + (workArea.bottom - workArea.top - height) / 2};
}

} // namespace

bool TForm1::RegisterClasses(HINSTANCE instance)
{
    if (!RegisterBevelPanelClass(instance))
        return false;
    WNDCLASSEXW windowClass{};
    if (GetClassInfoExW(instance, kFormClassName, &windowClass))
        return true;
    windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &TForm1::WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kFormClassName;
    return RegisterClassExW(&windowClass) != 0;
}

TForm1::TForm1(HINSTANCE instance, ErrorReporter& errors, FormOptions options)
    : instance_(instance), errors_(errors), options_(options),
      layout_(kDesignClientWidth, kDesignClientHeight), viewMenu_(IdViewMenuFirst)
{
}

TForm1::~TForm1()
{
    if (window_ != nullptr)
        DestroyWindow(window_);
}

bool TForm1::Create()
{
    constexpr DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    RECT frame{0, 0, kDesignClientWidth, kDesignClientHeight};
    const HMENU menu = viewMenu_.Bar();
    AdjustWindowRectEx(&frame, style, menu != nullptr, 0);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const POINT origin = CentredOrigin(width, height);
    const HWND created = CreateWindowExW(0, kFormClassName, kFormCaption, style, origin.x,
                                         origin.y, width, height, nullptr, menu, instance_,
                                         this);
    return created != nullptr && !endedAtStart_;
}

void TForm1::Show(int showCommand)
{
    if (window_ == nullptr)
        return;
    ShowWindow(window_, showCommand);
    UpdateWindow(window_);
    if (options_.preselectedDevice)
        PostMessageW(window_, kPreselectDeviceMessage, static_cast<WPARAM>(*options_.preselectedDevice), 0);
    if (options_.file)
        PostMessageW(window_, kPlayFileRequest, 0, 0);
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* form = static_cast<TForm1*>(create->lpCreateParams);
        form->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        form->window_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return form->HandleMessage(message, wParam, lParam);
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        if (!CreateControls())
            return -1;
        if (!FormCreate()) {
            endedAtStart_ = true;
            return -1;
        }
        valueTimer_ = SetTimer(window_, kValueTimerId, kValueUnderCursorMs, nullptr);
        return 0;
    case WM_DESTROY:
        if (valueTimer_ != 0)
            KillTimer(window_, valueTimer_);
        valueTimer_ = 0;
        FormDestroy();
        if (options_.quitOnDestroy)
            PostQuitMessage(endedAtStart_ ? 1 : 0);
        return 0;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED)
            layout_.Apply(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case kPanelResizedMessage:
        if (reinterpret_cast<HWND>(lParam) == panel1_ && panel1_ != nullptr)
            Panel1Resize();
        return 0;
    case WM_HSCROLL: {
        const auto source = reinterpret_cast<HWND>(lParam);
        if (source == nullptr)
            break;
        if (source == trackBar1_)
            TrackBar1Change();
        else if (source == trackBar2_)
            TrackBar2Change();
        else if (source == trackBar3_)
            TrackBar3Change();
        return 0;
    }
    case WM_TIMER:
        if (wParam == kValueTimerId) {
            ShowValueUnderCursor();
            return 0;
        }
        break;
    case WM_INITMENUPOPUP:
        // The library may have been bound or released since the menu was last shown.
        viewMenu_.Refresh();
        return 0;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        // Menu items send code 0 and no control.
        const std::optional<ViewFeature> feature =
            code == 0 && lParam == 0 ? viewMenu_.FeatureOfCommand(id) : std::nullopt;
        if (feature)
            ViewMenuClick(*feature);
        else if (id == IdCheckBox1 && code == BN_CLICKED)
            CheckBox1Click();
        else if (id == IdComboBoxFFTSize && code == CBN_SELCHANGE)
            ComboBoxFFTSizeChange();
        else if (id == IdComboBoxDevice && code == CBN_SELCHANGE)
            ComboBoxDeviceChange();
        return 0;
    }
    case kPreselectDeviceMessage:
        PreselectDevice(static_cast<int>(wParam));
        return 0;
    case kPlayFileRequest:
        if (options_.file)
            PlayFile(*options_.file);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

namespace {

// Labels take the width of their text in the window's font, so that no font substitute
// clips them.
int TextWidth(HWND window, HFONT font, const wchar_t* text)
{
    HDC dc = GetDC(window);
    if (dc == nullptr)
        return 0;
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE extent{};
    const BOOL measured = GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &extent);
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    return measured ? extent.cx : 0;
}

} // namespace

HWND TForm1::CreateAutoSizeLabel(const wchar_t* text, int id, DesignRect place, unsigned anchors)
{
    const int width = TextWidth(window_, font_.get(), text);
    if (width > 0)
        place.width = width;
    return CreateControl(WC_STATICW, text, SS_LEFT | SS_NOPREFIX, id, place, anchors);
}

HWND TForm1::CreateControl(const wchar_t* className, const wchar_t* text, DWORD style, int id,
                           DesignRect place, unsigned anchors, int windowHeight)
{
    const HWND control = CreateWindowExW(
        0, className, text, WS_CHILD | WS_VISIBLE | style, place.left, place.top, place.width,
        windowHeight > 0 ? windowHeight : place.height, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    if (control == nullptr)
        return nullptr;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    layout_.Add(control, place, anchors);
    return control;
}

bool TForm1::CreateControls()
{
    // Tahoma at 8 points (11 pixels at 96 dots per inch), like the rest of the window.
    font_.reset(CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            DEFAULT_PITCH | FF_SWISS, L"Tahoma"));
    if (font_ == nullptr)
        return false;
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);

    const HWND label1 = CreateAutoSizeLabel(L"Zoom:", IdLabel1, {299, 312, 30, 13}, kRightBottom);
    const HWND label2 = CreateAutoSizeLabel(L"Scroll:", IdLabel2, {459, 312, 29, 13}, kRightBottom);
    const HWND label3 = CreateAutoSizeLabel(L"Amplitude:", IdLabel3, {619, 312, 51, 13},
                                            kRightBottom);
    const HWND label4 = CreateControl(WC_STATICW, L"FFT display size:", SS_CENTER | SS_NOPREFIX,
                                      IdLabel4, {867, 313, 118, 13}, kRightBottom);
    label5_ = CreateAutoSizeLabel(L"Device:", IdLabel5, {16, 327, 36, 13}, kLeftTop);
    valueText_ = CreateControl(WC_STATICW, L"", SS_LEFT | SS_NOPREFIX, IdValueText,
                               {16, 364, 968, 13}, kBottomEdge);

    panel1_ = CreateBevelPanel(instance_, window_, IdPanel1, kPanelCaption, 8, 8, 976, 298);
    if (panel1_ != nullptr) {
        SendMessageW(panel1_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
        layout_.Add(panel1_, {8, 8, 976, 298}, kAllEdges);
    }

    constexpr DWORD trackBarStyle = WS_TABSTOP | TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS;
    trackBar1_ = CreateControl(TRACKBAR_CLASSW, L"", trackBarStyle, IdTrackBar1,
                               {293, 326, 150, 28}, kRightBottom);
    trackBar2_ = CreateControl(TRACKBAR_CLASSW, L"", trackBarStyle, IdTrackBar2,
                               {449, 326, 150, 28}, kRightBottom);
    trackBar3_ = CreateControl(TRACKBAR_CLASSW, L"", trackBarStyle, IdTrackBar3,
                               {611, 326, 150, 28}, kRightBottom);
    checkBox1_ = CreateControl(WC_BUTTONW, L"Modern", WS_TABSTOP | BS_AUTOCHECKBOX, IdCheckBox1,
                               {779, 326, 97, 17}, kRightBottom);
    // A drop-down list's window height includes its opened list.
    comboBoxFFTSize_ = CreateControl(WC_COMBOBOXW, L"",
                                     WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, IdComboBoxFFTSize,
                                     {867, 332, 118, 21}, kRightBottom, 21 + 8 * 16);
    comboBoxDevice_ = CreateControl(WC_COMBOBOXW, L"",
                                    WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, IdComboBoxDevice,
                                    {58, 324, 223, 21}, kLeftTop, 21 + 32 * 16);

    if (label1 == nullptr || label2 == nullptr || label3 == nullptr || label4 == nullptr ||
        label5_ == nullptr || panel1_ == nullptr || trackBar1_ == nullptr ||
        trackBar2_ == nullptr || trackBar3_ == nullptr || checkBox1_ == nullptr ||
        comboBoxFFTSize_ == nullptr || comboBoxDevice_ == nullptr || valueText_ == nullptr)
        return false;

    ConfigureTrackBar(trackBar1_, 10, 100, 10, 1);
    ConfigureTrackBar(trackBar2_, 0, 100, 3, 1);
    ConfigureTrackBar(trackBar3_, 1, 100, 10, 5);

    for (const FftSizeItem& item : kFftSizeItems)
        ComboBox_AddString(comboBoxFFTSize_, item.text);
    ComboBox_SetCurSel(comboBoxFFTSize_, kDefaultFftSizeItem);
    SendMessageW(comboBoxDevice_, CB_SETMINVISIBLE, 32, 0);
    return true;
}

bool TForm1::FormCreate()
{
    if (HIWORD(BASS_GetVersion()) != BASSVERSION) {
        ShowError(kBassVersionMessage, ErrorButton::Ok);
        return false;
    }
    if (!BASS_Init(-1, 44100, 0, window_, nullptr))
        ShowError(kDefaultDeviceMessage, ErrorButton::Ok);
    // A played file holds only its playback buffer (500 ms by default); the largest FFT offered
    // takes 743 ms of it at 44.1 kHz. A second keeps its full resolution.
    BASS_SetConfig(BASS_CONFIG_BUFFER, 1000);
    ListInputDevices();
    return true;
}

void TForm1::FormDestroy()
{
    if (CurrentView_ != nullptr && OndavixLoaded)
        OndavixFree(CurrentView_);
    CurrentView_ = nullptr;
    BASS_Stop();
    BASS_Free();
}

void TForm1::ListInputDevices()
{
    ComboBox_ResetContent(comboBoxDevice_);
    for (int n = 0; n < kMaxRecordDevices; ++n) {
        BASS_DEVICEINFO info{};
        if (!BASS_RecordGetDeviceInfo(static_cast<DWORD>(n), &info))
            break;
        ComboBox_AddString(comboBoxDevice_, FromAnsi(info.name).c_str());
    }
}

template <typename Change>
void TForm1::ChangeParams(Change change)
{
    if (CurrentView_ == nullptr || !OndavixLoaded)
        return;
    t_Tavorin_Params params{};
    // A view that cannot report its parameters (no renderer) gives an all-zero record;
    // writing that back would set zoom and amplitude to 0.
    if (!OndavixGetParams(CurrentView_, &params))
        return;
    change(params);
    OndavixSetParams(CurrentView_, &params);
}

void TForm1::Panel1Resize()
{
    if (CurrentView_ != nullptr && OndavixLoaded)
        OndavixReAlign(CurrentView_, panel1_);
}

void TForm1::TrackBar1Change()
{
    const double zoom = TrackBarPosition(trackBar1_) / 10.0;
    ChangeParams([zoom](t_Tavorin_Params& params) { params.GFXZoom = zoom; });
}

void TForm1::TrackBar2Change()
{
    const double scroll = TrackBarPosition(trackBar2_) / 100.0;
    ChangeParams([scroll](t_Tavorin_Params& params) { params.GFXScroll = scroll; });
}

void TForm1::TrackBar3Change()
{
    const double amplitude = TrackBarPosition(trackBar3_) / 10.0;
    ChangeParams([amplitude](t_Tavorin_Params& params) { params.GFXAmplitude = amplitude; });
}

void TForm1::CheckBox1Click()
{
    const bool modern = Button_GetCheck(checkBox1_) == BST_CHECKED;
    const ColourScheme scheme = modern ? ModernColourScheme() : ClassicColourScheme();
    // Colours, grid variant and font apply when the view builds its renderer anew. A view
    // whose record could not be read is rebuilt all the same: that may give it back the
    // renderer it lacked.
    ChangeParams([&scheme](t_Tavorin_Params& params) { ApplyColourScheme(scheme, params); });
    if (CurrentView_ != nullptr && OndavixLoaded)
        OndavixReInitialize(CurrentView_);
}

void TForm1::ComboBoxFFTSizeChange()
{
    const std::optional<std::uint32_t> flag = FftFlagOfItem(ComboBox_GetCurSel(comboBoxFFTSize_));
    ChangeParams([flag](t_Tavorin_Params& params) {
        if (flag)
            params.BASSFFTFlag = *flag;
    });
}

void TForm1::ComboBoxDeviceChange()
{
    const int d = ComboBox_GetCurSel(comboBoxDevice_);
    if (d < 0 || d == fileItem_)
        return;
    if (!OndavixLoaded) {
        ShowError(kLibraryMissingMessage, ErrorButton::Ok);
        return;
    }

    if (BASS_RecordSetDevice(static_cast<DWORD>(RecordingDevice)))
        BASS_RecordFree();
    if (!BASS_RecordInit(d)) {
        ShowError(kInitDeviceMessage + DeviceItemText(d) + L"\r\n" + kErrorCodeMessage +
                      std::to_wstring(BASS_ErrorGetCode()),
                  ErrorButton::Cancel);
        return;
    }
    const HRECORD recording = BASS_RecordStart(44100, 2, BASS_SAMPLE_FLOAT, RecordingCallback,
                                               nullptr);
    if (recording == 0) {
        const int errorCode = BASS_ErrorGetCode();
        // The device was initialised for nothing; left as it is, it could not be picked again.
        BASS_RecordFree();
        ShowError(kStartDeviceMessage + DeviceItemText(d) + L"\r\n" + kErrorCodeMessage +
                      std::to_wstring(errorCode),
                  ErrorButton::Cancel);
        return;
    }
    RecordingDevice = d;
    // A recording picked after the file takes its place: the file stops.
    if (fileStream_ != 0) {
        BASS_StreamFree(fileStream_);
        fileStream_ = 0;
    }
    ShowViewOf(recording);
}

void TForm1::PlayFile(const std::wstring& path)
{
    if (!OndavixLoaded) {
        ShowError(kLibraryMissingMessage, ErrorButton::Ok);
        return;
    }
    // Looped, so that the spectrum goes on as long as the window is open.
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0,
                                                 BASS_SAMPLE_FLOAT | BASS_SAMPLE_LOOP | BASS_UNICODE);
    if (stream == 0 || !BASS_ChannelPlay(stream, FALSE)) {
        const int errorCode = BASS_ErrorGetCode();
        if (stream != 0)
            BASS_StreamFree(stream);
        ShowError(kPlayFileMessage + path + L"\r\n" + kErrorCodeMessage + std::to_wstring(errorCode),
                  ErrorButton::Ok);
        return;
    }
    if (fileStream_ != 0)
        BASS_StreamFree(fileStream_);
    fileStream_ = stream;
    const std::size_t slash = path.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    if (fileItem_ >= 0)
        ComboBox_DeleteString(comboBoxDevice_, fileItem_);
    fileItem_ = ComboBox_AddString(comboBoxDevice_, (std::wstring(kFileItemPrefix) + name).c_str());
    ComboBox_SetCurSel(comboBoxDevice_, fileItem_);
    ShowViewOf(stream);
}

void TForm1::ShowViewOf(DWORD channel)
{
    if (CurrentView_ != nullptr) {
        OndavixFree(CurrentView_);
        CurrentView_ = nullptr;
    }
    t_Tavorin_CreateParams create{};
    create.ParentWindow = panel1_;
    create.Antialiasing = 4;
    CurrentView_ = OndavixCreate(&create);
    if (CurrentView_ == nullptr)
        return;
    ChangeParams([](t_Tavorin_Params& params) { params.ShowText = -1; });
    ComboBoxFFTSizeChange();
    viewMenu_.ApplyTo(CurrentView_);
    // The view reads the channel itself: -1 says no WASAPI output is involved. Any output
    // number (0 included) would send every fetch to a WASAPI output that was never started, and
    // the view would keep its first line.
    OndavixSetChannel(CurrentView_, channel, -1);
}

void TForm1::PreselectDevice(int device)
{
    const int count = ComboBox_GetCount(comboBoxDevice_);
    if (device < 0 || device >= count) {
        ShowError(L"Record device " + std::to_wstring(device) + L" does not exist (" +
                      std::to_wstring(count < 0 ? 0 : count) + L" record devices).",
                  ErrorButton::Ok);
        return;
    }
    ComboBox_SetCurSel(comboBoxDevice_, device);
    ComboBoxDeviceChange();
}

void TForm1::ViewMenuClick(ViewFeature feature)
{
    viewMenu_.Toggle(feature, CurrentView_);
}

void TForm1::ShowValueUnderCursor()
{
    std::wstring text;
    POINT cursor{};
    if (GetCursorPos(&cursor)) {
        if (const std::optional<LineValue> value = LineValueAtScreenPoint(CurrentView_, panel1_, cursor))
            text = LineValueText(value->frequencyHz, value->levelDb);
    }
    // Setting the same text again would repaint the strip twenty times a second.
    wchar_t shown[64] = {};
    GetWindowTextW(valueText_, shown, 64);
    if (text != shown)
        SetWindowTextW(valueText_, text.c_str());
}

std::wstring TForm1::DeviceItemText(int item) const
{
    const LRESULT length = SendMessageW(comboBoxDevice_, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0);
    if (length == CB_ERR || length <= 0)
        return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(comboBoxDevice_, CB_GETLBTEXT, static_cast<WPARAM>(item),
                                        reinterpret_cast<LPARAM>(text.data()));
    if (copied == CB_ERR)
        return {};
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

void TForm1::ShowError(const std::wstring& text, ErrorButton button)
{
    errors_.ShowError(window_, text, button);
}

} // namespace quellmoor
