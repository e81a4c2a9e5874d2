#pragma once
// The demo's one window: records from a BASS input device and shows one Ondavix view of it
// in Panel1, with sliders for zoom, scroll and amplitude, a colour scheme switch and the FFT
// size, a "View" menu for the view's options and a status strip with the frequency and level
// under the mouse. Everything runs on the thread that created the window.
#include "AnchoredLayout.h"
#include "ErrorReporter.h"
#include "ViewMenu.h"

#include "ondavix/OndavixBinding.h"

#include <windows.h>

#include <memory>
#include <type_traits>
#include <optional>
#include <string>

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
inline constexpr wchar_t kFileItemPrefix[] = L"File: ";
inline constexpr wchar_t kLibraryMissingMessage[] =
    L"Ondavix.dll is missing beside Quellmoor.exe or incomplete: no spectrum view can be shown.";
inline constexpr wchar_t kPanelCaption[] = L"Tavorin instance appears here";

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
    HWND Panel1() const { return panel1_; }
    HWND TrackBar1() const { return trackBar1_; }
    HWND TrackBar2() const { return trackBar2_; }
    HWND TrackBar3() const { return trackBar3_; }
    HWND CheckBox1() const { return checkBox1_; }
    HWND ComboBoxFFTSize() const { return comboBoxFFTSize_; }
    HWND ComboBoxDevice() const { return comboBoxDevice_; }
    HWND Label5() const { return label5_; }
    HWND ValueText() const { return valueText_; }
    t_Tavorin_Display CurrentView() const { return CurrentView_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    bool CreateControls();
    HWND CreateControl(const wchar_t* className, const wchar_t* text, DWORD style, int id,
                       DesignRect place, unsigned anchors, int windowHeight = 0);
    HWND CreateAutoSizeLabel(const wchar_t* text, int id, DesignRect place, unsigned anchors);

    bool FormCreate();
    void FormDestroy();
    void Panel1Resize();
    void TrackBar1Change();
    void TrackBar2Change();
    void TrackBar3Change();
    void CheckBox1Click();
    void ComboBoxFFTSizeChange();
    void ComboBoxDeviceChange();
    void ListInputDevices();
    void PreselectDevice(int device);
    void ViewMenuClick(ViewFeature feature);
    // Shows the line value under the mouse in the status strip, or nothing.
    void ShowValueUnderCursor();
    void PlayFile(const std::wstring& path);
    // Replaces the view with a new one that reads channel.
    void ShowViewOf(DWORD channel);

    // Reads the view's parameters, lets `change` edit them and writes them back. Without a
    // view, or when the view cannot report its parameters, nothing is written; whatever the
    // caller does next still happens.
    template <typename Change>
    void ChangeParams(Change change);

    std::wstring DeviceItemText(int item) const;
    void ShowError(const std::wstring& text, ErrorButton button);

    HINSTANCE instance_;
    ErrorReporter& errors_;
    FormOptions options_;

    HWND window_ = nullptr;
    struct FontDeleter {
        void operator()(HFONT font) const { DeleteObject(font); }
    };
    std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter> font_;
    AnchoredLayout layout_;

    HWND label5_ = nullptr;
    HWND panel1_ = nullptr;
    HWND trackBar1_ = nullptr;
    HWND trackBar2_ = nullptr;
    HWND trackBar3_ = nullptr;
    HWND checkBox1_ = nullptr;
    HWND comboBoxFFTSize_ = nullptr;
    HWND comboBoxDevice_ = nullptr;
    HWND valueText_ = nullptr;
    ViewMenu viewMenu_;
    UINT_PTR valueTimer_ = 0;

    t_Tavorin_Display CurrentView_ = nullptr;
    int RecordingDevice = 0;
    DWORD fileStream_ = 0;  // the playing file, 0 for none
    int fileItem_ = -1;     // its item in the device list, after the record devices
    bool endedAtStart_ = false;
};

} // namespace quellmoor
