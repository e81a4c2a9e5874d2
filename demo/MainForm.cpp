#include "MainForm.h"

#include "BevelPanel.h"
#include "ColourScheme.h"
#include "FftSizeChoice.h"
#include "PointsCsv.h"

#include "bassengine/bass.h"

#include <commctrl.h>
#include <windowsx.h>

#include <string>

namespace quellmoor {

namespace {

constexpr wchar_t kFormClassName[] = L"TForm1";
constexpr wchar_t kFormCaption[] = L"Form1";
constexpr UINT kPreselectDeviceMessage = WM_APP + 2;
constexpr UINT kPlayFileRequest = WM_APP + 3;

// BASS records into its own buffer; the view reads the FFT frames from the channel itself,
// so the samples handed over here are not needed.
BOOL BASSENGINE_CALL RecordingCallback(HRECORD, const void*, DWORD, void*)
{
    return TRUE;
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
    : instance_(instance), errors_(errors), options_(options), viewMenu_(IdViewMenuFirst)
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
        if (!layout_.Create(window_, instance_))
            return -1;
        devices_.Attach(controls().comboBoxDevice);
        statusStrip_.Attach(controls().valueText);
        if (!FormCreate()) {
            endedAtStart_ = true;
            return -1;
        }
        statusStrip_.StartTimer(window_);
        return 0;
    case WM_DESTROY:
        statusStrip_.StopTimer(window_);
        FormDestroy();
        if (options_.quitOnDestroy)
            PostQuitMessage(endedAtStart_ ? 1 : 0);
        return 0;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED)
            layout_.Apply(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case kPanelResizedMessage:
        if (reinterpret_cast<HWND>(lParam) == controls().panel1 && controls().panel1 != nullptr)
            Panel1Resize();
        return 0;
    case WM_HSCROLL: {
        const auto source = reinterpret_cast<HWND>(lParam);
        if (source == nullptr)
            break;
        if (source == controls().trackBar1)
            TrackBar1Change();
        else if (source == controls().trackBar2)
            TrackBar2Change();
        else if (source == controls().trackBar3)
            TrackBar3Change();
        return 0;
    }
    case WM_TIMER:
        if (wParam == StatusStrip::TimerId()) {
            statusStrip_.ShowValueUnderCursor(CurrentView_, controls().panel1);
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
        const std::optional<ViewCommand> command =
            code == 0 && lParam == 0 ? viewMenu_.CommandOf(id) : std::nullopt;
        if (command)
            ViewMenuCommand(*command);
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
    devices_.ListInputDevices();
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
        OndavixReAlign(CurrentView_, controls().panel1);
}

void TForm1::TrackBar1Change()
{
    const double zoom = TrackBarPosition(controls().trackBar1) / 10.0;
    ChangeParams([zoom](t_Tavorin_Params& params) { params.GFXZoom = zoom; });
}

void TForm1::TrackBar2Change()
{
    const double scroll = TrackBarPosition(controls().trackBar2) / 100.0;
    ChangeParams([scroll](t_Tavorin_Params& params) { params.GFXScroll = scroll; });
}

void TForm1::TrackBar3Change()
{
    const double amplitude = TrackBarPosition(controls().trackBar3) / 10.0;
    ChangeParams([amplitude](t_Tavorin_Params& params) { params.GFXAmplitude = amplitude; });
}

void TForm1::CheckBox1Click()
{
    const bool modern = Button_GetCheck(controls().checkBox1) == BST_CHECKED;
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
    const std::optional<std::uint32_t> flag = FftFlagOfItem(ComboBox_GetCurSel(controls().comboBoxFFTSize));
    ChangeParams([flag](t_Tavorin_Params& params) {
        if (flag)
            params.BASSFFTFlag = *flag;
    });
}

void TForm1::ComboBoxDeviceChange()
{
    const int d = devices_.Selected();
    if (d < 0 || devices_.IsFileItem(d))
        return;
    if (!OndavixLoaded) {
        ShowError(kLibraryMissingMessage, ErrorButton::Ok);
        return;
    }

    if (BASS_RecordSetDevice(static_cast<DWORD>(RecordingDevice)))
        BASS_RecordFree();
    if (!BASS_RecordInit(d)) {
        ShowError(kInitDeviceMessage + devices_.ItemText(d) + L"\r\n" + kErrorCodeMessage +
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
        ShowError(kStartDeviceMessage + devices_.ItemText(d) + L"\r\n" + kErrorCodeMessage +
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
    devices_.ShowFile(path);
    ShowViewOf(stream);
}

void TForm1::ShowViewOf(DWORD channel)
{
    if (CurrentView_ != nullptr) {
        OndavixFree(CurrentView_);
        CurrentView_ = nullptr;
    }
    t_Tavorin_CreateParams create{};
    create.ParentWindow = controls().panel1;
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
    const int count = devices_.Count();
    if (device < 0 || device >= count) {
        ShowError(L"Record device " + std::to_wstring(device) + L" does not exist (" +
                      std::to_wstring(count < 0 ? 0 : count) + L" record devices).",
                  ErrorButton::Ok);
        return;
    }
    devices_.Select(device);
    ComboBoxDeviceChange();
}

void TForm1::ViewMenuClick(ViewFeature feature)
{
    viewMenu_.Toggle(feature, CurrentView_);
}

void TForm1::ViewMenuCommand(const ViewCommand& command)
{
    switch (command.kind) {
    case ViewCommand::Kind::Feature:
        ViewMenuClick(static_cast<ViewFeature>(command.index));
        break;
    case ViewCommand::Kind::Weighting:
        viewMenu_.ChooseWeighting(command.index, CurrentView_);
        break;
    case ViewCommand::Kind::Bands:
        viewMenu_.ChooseBands(command.index, CurrentView_);
        break;
    case ViewCommand::Kind::FrameRate:
        viewMenu_.ChooseFrameRate(command.index, CurrentView_);
        break;
    case ViewCommand::Kind::SaveSpectrum:
        SaveSpectrumClick();
        break;
    }
}

void TForm1::SaveSpectrumClick()
{
    if (!SpectrumAvailable())
        return;
    // The frame on the screen as the item is chosen, before the dialog lets the view draw on.
    const std::optional<std::string> text = ViewSpectrumCsv(CurrentView_);
    if (!text) {
        ShowError(L"There is no spectrum to save yet: pick a record device or play a file first.", ErrorButton::Ok);
        return;
    }
    const std::optional<std::wstring> path =
        chooseSpectrumPath_ ? chooseSpectrumPath_() : AskSpectrumCsvPath(window_);
    if (!path)
        return;
    if (!WriteTextFile(*path, *text))
        ShowError(L"The spectrum could not be written to " + *path + L".", ErrorButton::Ok);
}

void TForm1::ShowError(const std::wstring& text, ErrorButton button)
{
    errors_.ShowError(window_, text, button);
}

} // namespace quellmoor
