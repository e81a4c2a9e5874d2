#pragma once
// The inner panel ("TPanelSpectrum") the renderer draws into: a plain panel whose mouse messages
// become the view's input events.
#include "widgets/Panel.h"

namespace ondavix {

class InnerPanel final : public Panel {
public:
    // Created visible, filling the view, without bevel, with the given colour and caption.
    InnerPanel(HWND view, WindowColor color, const std::wstring& caption);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

} // namespace ondavix
