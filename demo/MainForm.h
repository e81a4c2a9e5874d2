#pragma once
// The demo's one window: records from a BASS input device and shows one Ondavix view of it
// in Panel1, with sliders for zoom, scroll and amplitude, a colour scheme switch and the FFT
// size, a "View" menu for the view's options and a status strip with the frequency and level
// under the mouse. Everything runs on the thread that created the window.
#include "DeviceList.h"
#include "ErrorReporter.h"
#include "FormLayout.h"
#include "StatusStrip.h"
#include "ViewMenu.h"

#include "ondavix/OndavixBinding.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace quellmoor {

struct FormOptions {
    // Picked as if the user had chosen it, once the window is shown.
    std::optional<int> preselectedDevice;
    // Played through the engine and shown instead of a recording, once the window is shown.
    std::optional<std::wstring> file;
    // The program's main window ends the message loop when it is destroyed.
    bool quitOnDestroy = true;
};

// Texts the user reads.
inline constexpr wchar_t kBassVersionMessage[] = L"Error loading BASS version 2.4!";
inline constexpr wchar_t kDefaultDeviceMessage[] = L"Cannot start default audio device!";
inline constexpr wchar_t kInitDeviceMessage[] = L"Error while initializing input device: ";
inline constexpr wchar_t kStartDeviceMessage[] = L"Error while starting input device: ";
inline constexpr wchar_t kErrorCodeMessage[] = L"BASS error code: ";
inline constexpr wchar_t kPlayFileMessage[] = L"Cannot play the file: ";
inline constexpr wchar_t kLibraryMissingMessage[] =
    L"Ondavix.dll is missing beside Quellmoor.exe or incomplete: no spectrum view can be shown.";

class TForm1 {
public:
    // Registers the window classes; call once before the first Create.
    static bool RegisterClasses(HINSTANCE instance);

    TForm1(HINSTANCE instance, ErrorReporter& errors, FormOptions options);
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Creates the window (not shown yet). False when start-up ended the program (a BASS of
    // another version) or the window could not be created.
    bool Create();
    void Show(int showCommand);

    HWND Handle() const { return window_; }
    HWND Panel1() const { return controls().panel1; }
    HWND TrackBar1() const { return controls().trackBar1; }
    HWND TrackBar2() const { return controls().trackBar2; }
    HWND TrackBar3() const { return controls().trackBar3; }
    HWND CheckBox1() const { return controls().checkBox1; }
    HWND ComboBoxFFTSize() const { return controls().comboBoxFFTSize; }
    HWND ComboBoxDevice() const { return controls().comboBoxDevice; }
    HWND Label5() const { return controls().label5; }
    HWND ValueText() const { return controls().valueText; }
    t_Tavorin_Display CurrentView() const { return CurrentView_; }
    // Where "Save spectrum as CSV..." writes: the save dialog unless replaced (tests answer it).
    void SetSpectrumPathChooser(std::function<std::optional<std::wstring>()> chooser)
    {
        chooseSpectrumPath_ = std::move(chooser);
    }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    const FormControls& controls() const { return layout_.Controls(); }

    bool FormCreate();
    void FormDestroy();
    void Panel1Resize();
    void TrackBar1Change();
    void TrackBar2Change();
    void TrackBar3Change();
    void CheckBox1Click();
    void ComboBoxFFTSizeChange();
    void ComboBoxDeviceChange();
    void PreselectDevice(int device);
    void ViewMenuClick(ViewFeature feature);
    void ViewMenuCommand(const ViewCommand& command);
    void SaveSpectrumClick();
    void PlayFile(const std::wstring& path);
    // Replaces the view with a new one that reads channel.
    void ShowViewOf(DWORD channel);

    // Reads the view's parameters, lets `change` edit them and writes them back. Without a
    // view, or when the view cannot report its parameters, nothing is written; whatever the
    // caller does next still happens.
    template <typename Change>
    void ChangeParams(Change change);

    void ShowError(const std::wstring& text, ErrorButton button);

    HINSTANCE instance_;
    ErrorReporter& errors_;
    FormOptions options_;

    HWND window_ = nullptr;
    FormLayout layout_;
    DeviceList devices_;
    ViewMenu viewMenu_;
    StatusStrip statusStrip_;

    t_Tavorin_Display CurrentView_ = nullptr;
    int RecordingDevice = 0;
    DWORD fileStream_ = 0;  // the playing file, 0 for none
    bool endedAtStart_ = false;
    std::function<std::optional<std::wstring>()> chooseSpectrumPath_;
};

} // namespace quellmoor
