#pragma once
// The windows of a view, in memory: bounds, colours, frame, placeholder and the eleven labels.
// Labels size themselves to their text as a font of their size at their DPI would: a line as high
// as the character height (points * dpi / 72 pixels, a point being 1/72 inch), 6 pixels a character
// at 96 DPI and proportionally more at more; a label without a font is 13 high. Like the real window layer, a
// change of the view's size is reported to the view (HandleResize) from SetViewBounds.
// Only the view's own thread touches the windows, so nothing here is locked, except the queue of
// posted requests (rebuild, DPI change), which any thread may add to.
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "base/OndavixError.h"
#include "view/ViewWindows.h"

namespace ondavix::fakes {

constexpr int kPixelsPerCharacter = 6;

struct FakeLabel {
    bool attached = false; // has its parent, place and font
    bool visible = false;
    std::string text;
    int left = 0, top = 0;
    FontSpec font;
    int dpi = 0; // that the font was given for; 0 before attaching
};

class FakeViewWindows final : public IViewWindows {
public:
    explicit FakeViewWindows(IViewWindowEvents& events, Bounds initial = {0, 0, 400, 300})
        : events_(events), view_(initial), inner_(initial) {}

    // Calls the view makes, counted where a test asks whether something happened at all.
    struct Counters {
        int setViewBounds = 0;
        int setBevelLowered = 0;
        int setLabelText = 0;
        int setLabelLeft = 0;
        int setLabelTop = 0;
        int showView = 0;
    };
    Counters counters;

    // Rounds tests can inspect directly.
    std::array<FakeLabel, kLabelCount> labels{};
    bool innerFills = true;
    bool innerPresenting = false;
    char decimalSeparator = '.';
    std::string thousandSeparator = ",";

    void* ViewHandle() const override { return const_cast<Bounds*>(&view_); }
    void SetViewColor(WindowColor color) override { viewColor_ = color; }
    WindowColor ViewColor() const override { return viewColor_; }
    void SetBevelLowered(bool lowered) override {
        ++counters.setBevelLowered;
        bevelLowered_ = lowered;
    }
    bool BevelLowered() const override { return bevelLowered_; }
    void SetViewBounds(const Bounds& bounds) override {
        ++counters.setViewBounds;
        const bool resized = bounds.width != view_.width || bounds.height != view_.height;
        view_ = bounds;
        if (innerFills) inner_ = {0, 0, view_.width, view_.height};
        if (resized) events_.HandleResize();
    }
    Bounds ViewBounds() const override { return view_; }
    void ShowView() override { ++counters.showView; }

    void* InnerHandle() const override { return const_cast<Bounds*>(&inner_); }
    void SetInnerColor(WindowColor color) override { innerColor_ = color; }
    WindowColor InnerColor() const override { return innerColor_; }
    void SetInnerBounds(const Bounds& bounds) override {
        innerFills = false;
        inner_ = bounds;
    }
    void SetInnerFill() override {
        innerFills = true;
        inner_ = {0, 0, view_.width, view_.height};
    }
    Bounds InnerBounds() const override { return inner_; }
    int InnerClientWidth() const override { return inner_.width; }
    int InnerClientHeight() const override { return inner_.height; }
    void BringInnerToFront() override {}
    void SetInnerPresenting(bool presenting) override { innerPresenting = presenting; }

    void SetPlaceholderVisible(bool visible) override { placeholderVisible_ = visible; }
    bool PlaceholderVisible() const override { return placeholderVisible_; }
    void SetPlaceholderPicture(const Picture& picture) override { placeholderPicture_ = picture; }
    Picture PlaceholderPicture() const override { return placeholderPicture_; }

    // The DPI the view's window draws at; a test changes it and calls ChangeDpi.
    int dpi = 96;
    int Dpi() const override { return dpi; }
    void ChangeDpi(int newDpi) {
        dpi = newDpi;
        events_.HandleRelayout();
    }

    void AttachLabel(int label, int left, int top, const FontSpec& font, int fontDpi) override {
        FakeLabel& l = labels.at(static_cast<std::size_t>(label));
        l.attached = true;
        l.dpi = fontDpi;
        l.left = left;
        l.top = top;
        l.font = font;
    }
    // The label whose text cannot be set (as a window that is gone), -1 for none.
    int failingLabel = -1;
    void SetLabelText(int label, const std::string& text) override {
        if (label == failingLabel) throw OndavixError("Error: label window gone");
        ++counters.setLabelText;
        labels.at(static_cast<std::size_t>(label)).text = text;
    }
    std::string LabelText(int label) const override { return labels.at(static_cast<std::size_t>(label)).text; }
    int LabelWidth(int label) const override {
        const FakeLabel& l = labels.at(static_cast<std::size_t>(label));
        const int perCharacter = l.dpi > 0 ? kPixelsPerCharacter * l.dpi / 96 : kPixelsPerCharacter;
        return perCharacter * static_cast<int>(l.text.size());
    }
    int LabelHeight(int label) const {
        const FakeLabel& l = labels.at(static_cast<std::size_t>(label));
        // The window system's rounding of a character height: to the nearest pixel.
        return l.dpi > 0 ? (l.font.size * l.dpi + 36) / 72 : 13;
    }
    void SetLabelLeft(int label, int left) override {
        ++counters.setLabelLeft;
        labels.at(static_cast<std::size_t>(label)).left = left;
    }
    void SetLabelTop(int label, int top) override {
        ++counters.setLabelTop;
        labels.at(static_cast<std::size_t>(label)).top = top;
    }
    Bounds LabelBounds(int label) const override {
        const FakeLabel& l = labels.at(static_cast<std::size_t>(label));
        return {l.left, l.top, LabelWidth(label), LabelHeight(label)};
    }
    void SetLabelVisible(int label, bool visible) override { labels.at(static_cast<std::size_t>(label)).visible = visible; }
    bool LabelVisible(int label) const override { return labels.at(static_cast<std::size_t>(label)).visible; }

    char DecimalSeparator() const override { return decimalSeparator; }
    std::string ThousandSeparator() const override { return thousandSeparator; }

    // Whether the 3D area can be seen; the render thread reads it. A test that changes it calls
    // ReportVisibilityMessage, as a window's show, size or paint message would.
    std::atomic<bool> canBeSeen{true};
    bool CanBeSeen() const override { return canBeSeen.load(); }
    void ReportVisibilityMessage() { events_.HandleVisibilityMayHaveChanged(); }

    // Delivers an input message as the real windows do; false when the view drops it.
    bool SendInput(InputEvent& event) { return events_.ForwardInput(event); }
    // Announces the windows' destruction as the real ones do when their host window goes first.
    void DestroyFromOutside() { events_.HandleWindowsDestroyed(); }

    // What messages sent to the window thread do when a wait delivers them; none by default.
    std::function<void()> deliverSentMessages;
    int waitsDeliveringSentMessages = 0;
    void WaitDeliveringSentMessages(const std::function<bool()>& done) override {
        ++waitsDeliveringSentMessages;
        while (!done()) {
            if (deliverSentMessages) deliverSentMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void PostRendererLost() override {
        std::lock_guard lock(postedMutex_);
        ++postedRendererLost_;
    }
    int PendingRendererLost() const {
        std::lock_guard lock(postedMutex_);
        return postedRendererLost_;
    }
    void PostRelayout() override {
        std::lock_guard lock(postedMutex_);
        ++postedRelayouts_;
    }
    int PendingRelayouts() const {
        std::lock_guard lock(postedMutex_);
        return postedRelayouts_;
    }
    // The window thread's message loop: delivers what was posted until now; returns how many.
    int DeliverPosted() {
        int rendererLost = 0, relayouts = 0;
        {
            std::lock_guard lock(postedMutex_);
            rendererLost = std::exchange(postedRendererLost_, 0);
            relayouts = std::exchange(postedRelayouts_, 0);
        }
        for (int k = 0; k < rendererLost; ++k) events_.HandleRendererLost();
        for (int k = 0; k < relayouts; ++k) events_.HandleRelayout();
        return rendererLost + relayouts;
    }

private:
    IViewWindowEvents& events_;
    Bounds view_;
    Bounds inner_;
    // A view must set its own colour and frame; the fake starts with others to see that it does.
    WindowColor viewColor_ = 0x00ABCDEF;
    WindowColor innerColor_ = 0;
    bool bevelLowered_ = false;
    bool placeholderVisible_ = true;
    Picture placeholderPicture_;
    mutable std::mutex postedMutex_;
    int postedRendererLost_ = 0;
    int postedRelayouts_ = 0;
};

} // namespace ondavix::fakes
