#include "FormLayout.h"

#include "BevelPanel.h"
#include "FftSizeChoice.h"

#include <commctrl.h>
#include <windowsx.h>

#include <cwchar>

namespace quellmoor {

namespace {

constexpr unsigned kRightBottom = AnchorRight | AnchorBottom;
constexpr unsigned kLeftTop = AnchorLeft | AnchorTop;
constexpr unsigned kAllEdges = AnchorLeft | AnchorTop | AnchorRight | AnchorBottom;
constexpr unsigned kBottomEdge = AnchorLeft | AnchorRight | AnchorBottom;

void ConfigureTrackBar(HWND trackBar, int minimum, int maximum, int position, int tickFrequency)
{
    SendMessageW(trackBar, TBM_SETRANGEMIN, FALSE, minimum);
    SendMessageW(trackBar, TBM_SETRANGEMAX, FALSE, maximum);
    SendMessageW(trackBar, TBM_SETTICFREQ, static_cast<WPARAM>(tickFrequency), 0);
    SendMessageW(trackBar, TBM_SETPAGESIZE, 0, 2);
    SendMessageW(trackBar, TBM_SETPOS, TRUE, position);
}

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

FormLayout::FormLayout() : layout_(kDesignClientWidth, kDesignClientHeight) {}

HWND FormLayout::CreateAutoSizeLabel(const wchar_t* text, int id, DesignRect place, unsigned anchors)
{
    const int width = TextWidth(window_, font_.get(), text);
    if (width > 0)
        place.width = width;
    return CreateControl(WC_STATICW, text, SS_LEFT | SS_NOPREFIX, id, place, anchors);
}

HWND FormLayout::CreateControl(const wchar_t* className, const wchar_t* text, DWORD style, int id,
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

bool FormLayout::Create(HWND window, HINSTANCE instance)
{
    window_ = window;
    instance_ = instance;
    FormControls& c = controls_;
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
    c.label5 = CreateAutoSizeLabel(L"Device:", IdLabel5, {16, 327, 36, 13}, kLeftTop);
    c.valueText = CreateControl(WC_STATICW, L"", SS_LEFT | SS_NOPREFIX, IdValueText,
                                {16, 364, 968, 13}, kBottomEdge);

    c.panel1 = CreateBevelPanel(instance_, window_, IdPanel1, kPanelCaption, 8, 8, 976, 298);
    if (c.panel1 != nullptr) {
        SendMessageW(c.panel1, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
        layout_.Add(c.panel1, {8, 8, 976, 298}, kAllEdges);
    }

    constexpr DWORD trackBarStyle = WS_TABSTOP | TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS;
    c.trackBar1 = CreateControl(TRACKBAR_CLASSW, L"", trackBarStyle, IdTrackBar1,
                                {293, 326, 150, 28}, kRightBottom);
    c.trackBar2 = CreateControl(TRACKBAR_CLASSW, L"", trackBarStyle, IdTrackBar2,
                                {449, 326, 150, 28}, kRightBottom);
    c.trackBar3 = CreateControl(TRACKBAR_CLASSW, L"", trackBarStyle, IdTrackBar3,
                                {611, 326, 150, 28}, kRightBottom);
    c.checkBox1 = CreateControl(WC_BUTTONW, L"Modern", WS_TABSTOP | BS_AUTOCHECKBOX, IdCheckBox1,
                                {779, 326, 97, 17}, kRightBottom);
    // A drop-down list's window height includes its opened list.
    c.comboBoxFFTSize = CreateControl(WC_COMBOBOXW, L"",
                                      WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, IdComboBoxFFTSize,
                                      {867, 332, 118, 21}, kRightBottom, 21 + 8 * 16);
    c.comboBoxDevice = CreateControl(WC_COMBOBOXW, L"",
                                     WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, IdComboBoxDevice,
                                     {58, 324, 223, 21}, kLeftTop, 21 + 32 * 16);

    if (label1 == nullptr || label2 == nullptr || label3 == nullptr || label4 == nullptr ||
        c.label5 == nullptr || c.panel1 == nullptr || c.trackBar1 == nullptr ||
        c.trackBar2 == nullptr || c.trackBar3 == nullptr || c.checkBox1 == nullptr ||
        c.comboBoxFFTSize == nullptr || c.comboBoxDevice == nullptr || c.valueText == nullptr)
        return false;

    ConfigureTrackBar(c.trackBar1, 10, 100, 10, 1);
    ConfigureTrackBar(c.trackBar2, 0, 100, 3, 1);
    ConfigureTrackBar(c.trackBar3, 1, 100, 10, 5);

    for (const FftSizeItem& item : kFftSizeItems)
        ComboBox_AddString(c.comboBoxFFTSize, item.text);
    ComboBox_SetCurSel(c.comboBoxFFTSize, kDefaultFftSizeItem);
    SendMessageW(c.comboBoxDevice, CB_SETMINVISIBLE, 32, 0);
    return true;
}

} // namespace quellmoor
