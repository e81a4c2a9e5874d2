#pragma once
// The view's own window ("TTavorin"): a panel that tells the view when its size changes and
// raises the wheel event for wheel messages that reach it.
#include <atomic>
#include <exception>

#include "widgets/Panel.h"

namespace ondavix {

class ViewPanel final : public Panel {
public:
    // Created hidden, with colour 0, a lowered bevel and no caption.
    ViewPanel(HWND parent, IViewWindowEvents& events);
    ~ViewPanel() override;

    IViewWindowEvents& Events() { return events_; }

    // Size changes are reported from now on; before, the view object is still being built.
    void StartReportingResizes();

    // Moves the window; a failure of the resize handling this causes reaches the caller.
    void SetBoundsReportingErrors(const Bounds& bounds);

    // From any thread: HandleRendererLost reaches the events on this window's thread.
    void PostRendererLost() noexcept;
    // From any thread: HandleRelayout reaches the events on this window's thread.
    void PostRelayout() noexcept;

    // The thread that created the window and receives its messages.
    DWORD OwnerThread() const { return ownerThread_; }

    // While a child passes a wheel message on to its default handling, which hands it up to
    // this window, the wheel event has been raised already and must not be raised again.
    bool PassingWheelOn() const { return wheelPassOnDepth_ > 0; }
    class WheelPassOn {
    public:
        explicit WheelPassOn(ViewPanel& view) : view_(view) { ++view_.wheelPassOnDepth_; }
        ~WheelPassOn() { --view_.wheelPassOnDepth_; }
        WheelPassOn(const WheelPassOn&) = delete;
        WheelPassOn& operator=(const WheelPassOn&) = delete;

    private:
        ViewPanel& view_;
    };

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void HandleSize(int width, int height);

    IViewWindowEvents& events_;
    bool reportResizes_ = false;
    int lastWidth_ = -1, lastHeight_ = -1;
    int wheelPassOnDepth_ = 0;
    bool collectingResizeError_ = false;
    std::exception_ptr resizeError_;
    // The window as render threads may post to it: cleared, on the window thread, when it goes.
    std::atomic<HWND> postTarget_{nullptr};
    const DWORD ownerThread_ = GetCurrentThreadId();
};

} // namespace ondavix
