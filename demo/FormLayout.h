#pragma once
// The main window's controls at their designed places: the spectrum panel filling the top, the
// device list, the sliders, the colour switch and the FFT size below it, and the status strip at
// the bottom, all in Tahoma 8. Each keeps its distances to the edges it is anchored to when the
// window changes size.
#include "AnchoredLayout.h"

#include <windows.h>

#include <memory>
#include <type_traits>

namespace quellmoor {

// The client area the controls were designed for: their rows take 362 pixels, the status strip
// below them 20 more.
inline constexpr int kDesignClientWidth = 997;
inline constexpr int kDesignClientHeight = 382;

// What the spectrum panel shows until a view covers it.
inline constexpr wchar_t kPanelCaption[] = L"Tavorin instance appears here";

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
    IdViewMenuFirst = 201, // and the ids after it, one per item of the View menu
};

// The controls the form works with.
struct FormControls {
    HWND label5 = nullptr;
    HWND panel1 = nullptr;
    HWND trackBar1 = nullptr; // zoom
    HWND trackBar2 = nullptr; // scroll
    HWND trackBar3 = nullptr; // amplitude
    HWND checkBox1 = nullptr; // "Modern"
    HWND comboBoxFFTSize = nullptr;
    HWND comboBoxDevice = nullptr;
    HWND valueText = nullptr; // the status strip
};

class FormLayout {
public:
    FormLayout();

    // Makes every control in the window, with its font, ranges and items. False when the font or
    // a control could not be made.
    bool Create(HWND window, HINSTANCE instance);
    const FormControls& Controls() const { return controls_; }

    // Moves and sizes the controls for a new client size.
    void Apply(int clientWidth, int clientHeight) const { layout_.Apply(clientWidth, clientHeight); }

private:
    HWND CreateControl(const wchar_t* className, const wchar_t* text, DWORD style, int id,
                       DesignRect place, unsigned anchors, int windowHeight = 0);
    HWND CreateAutoSizeLabel(const wchar_t* text, int id, DesignRect place, unsigned anchors);

    HWND window_ = nullptr;
    HINSTANCE instance_ = nullptr;
    struct FontDeleter {
        void operator()(HFONT font) const { DeleteObject(font); }
    };
    std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter> font_;
    AnchoredLayout layout_;
    FormControls controls_;
};

} // namespace quellmoor
