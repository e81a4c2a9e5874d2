#pragma once
// The inner panel ("TPanelSpectrum") the renderer draws into: a plain panel whose mouse messages
// become the view's input events, and whose repaints and moves tell the view that it may have
// come into sight (a window uncovered, restored or shown again is repainted).
#include "widgets/Panel.h"

namespace ondavix {

class InnerPanel final : public Panel {
public:
    // Created visible, filling the view, without bevel, with the given colour and caption.
    InnerPanel(HWND view, IViewWindowEvents& events, WindowColor color, const std::wstring& caption);

    // While a renderer presents into the panel, a repaint is only accepted: painting the
    // background would flash over the picture until the next frame.
    void SetPresenting(bool presenting) { presenting_ = presenting; }
    bool Presenting() const { return presenting_; }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    IViewWindowEvents& events_;
    bool presenting_ = false;
};

} // namespace ondavix
