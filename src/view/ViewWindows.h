#pragma once
// The window side of a view, behind a seam so that the view's logic builds and runs without a
// window system: the view panel, the inner panel the renderer draws into, the placeholder image
// on it and the eleven caption labels. On Windows these are real child windows (src/widgets);
// tests use a fake.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ondavix {

// 0x00BBGGRR, or a system colour constant 0xFF0000nn that the window system resolves.
using WindowColor = std::uint32_t;

struct FontSpec {
    std::string name = "Verdana";
    int size = 8; // points
    WindowColor color = 0x00FFFFFF;
    bool operator==(const FontSpec&) const = default;
};

struct Bounds {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Bounds&) const = default;
};

// A picture for the placeholder image: pixels 0x00RRGGBB, rows from the top. No pixels at all
// means no picture.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    bool Empty() const { return pixels.empty(); }
    // Empty, or a positive size with exactly width x height pixels.
    bool WellFormed() const
    {
        if (pixels.empty()) return width == 0 && height == 0;
        return width > 0 && height > 0 &&
               static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) == pixels.size();
    }
    bool operator==(const Picture&) const = default;
};

// Label numbering: 0..4 are the level captions FCaptionLevel1..5, 5..10 the frequency captions
// FCaptionFreq1..6.
constexpr int kLevelLabelCount = 5;
constexpr int kFreqLabelCount = 6;
constexpr int kLabelCount = kLevelLabelCount + kFreqLabelCount;
constexpr int LevelLabel(int k) { return k; }                    // k = 0..4
constexpr int FreqLabel(int k) { return kLevelLabelCount + k; }  // k = 0..5

enum class InputKind { MouseMove, MouseDown, MouseUp, DblClick, MouseWheel, KeyDown };

// One input message from the 3D area. Button: left 0, right 1, middle 2. WheelDelta and CharCode
// are the message's own fields: a handler's change is what the default handling sees.
struct InputEvent {
    InputKind kind = InputKind::MouseMove;
    int button = 0;
    int x = 0, y = 0;
    std::int16_t wheelDelta = 0;
    std::uint16_t charCode = 0;
};

// What the window side reports back to the view, on the window's thread.
class IViewWindowEvents {
public:
    virtual ~IViewWindowEvents() = default;
    // The view's own size changed.
    virtual void HandleResize() = 0;
    // Raises the matching view event. False when the handler failed: the message is then dropped
    // instead of going on to the default handling.
    virtual bool ForwardInput(InputEvent& event) = 0;
    // Delivered on the window's thread after IViewWindows::PostRendererLost.
    virtual void HandleRendererLost() = 0;
    // The view's windows are being destroyed by someone else (a host that destroys its own window
    // first): nothing may be drawn into them from here on.
    virtual void HandleWindowsDestroyed() = 0;
    // A message that may come with a change of whether the view can be seen: the panel or its 3D
    // area shown, hidden, moved, resized or repainted (a window that becomes visible again, on a
    // restored or shown host window too, is repainted). Nothing says the change happened.
    virtual void HandleVisibilityMayHaveChanged() = 0;
    // The view is to be laid out again for its window's size and DPI of the moment: the DPI may
    // have changed (its top-level window moved to a monitor of another DPI), or a resize came while
    // the view could not lay itself out. Delivered from the windows' message loop, never from inside
    // a call the view makes: on a DPI change of the window, and after IViewWindows::PostRelayout.
    virtual void HandleRelayout() = 0;
};

class IViewWindows {
public:
    virtual ~IViewWindows() = default;

    // The view panel.
    virtual void* ViewHandle() const = 0;
    virtual void SetViewColor(WindowColor color) = 0;
    virtual WindowColor ViewColor() const = 0;
    virtual void SetBevelLowered(bool lowered) = 0;
    virtual bool BevelLowered() const = 0;
    // Sets bounds relative to the parent; reports HandleResize when the size changed.
    virtual void SetViewBounds(const Bounds& bounds) = 0;
    virtual Bounds ViewBounds() const = 0;
    // Repaint at once, realign the children, show.
    virtual void ShowView() = 0;

    // The inner panel.
    virtual void* InnerHandle() const = 0;
    virtual void SetInnerColor(WindowColor color) = 0;
    virtual WindowColor InnerColor() const = 0;
    // Switches the fill alignment off and places the panel (view client coordinates).
    virtual void SetInnerBounds(const Bounds& bounds) = 0;
    // Aligns the panel to fill the view's client area inside the view's frame.
    virtual void SetInnerFill() = 0;
    virtual Bounds InnerBounds() const = 0;
    virtual int InnerClientWidth() const = 0;
    virtual int InnerClientHeight() const = 0;
    virtual void BringInnerToFront() = 0;
    // While a renderer presents into the inner panel, the panel's own painting would only draw
    // over its picture: it then just accepts the repaint.
    virtual void SetInnerPresenting(bool presenting) = 0;

    // The placeholder image over the inner panel.
    virtual void SetPlaceholderVisible(bool visible) = 0;
    virtual bool PlaceholderVisible() const = 0;
    // Shows a copy of the picture stretched over the image; an empty one shows the panel through.
    virtual void SetPlaceholderPicture(const Picture& picture) = 0;
    virtual Picture PlaceholderPicture() const = 0;

    // The pixels an inch the view's window draws at now: in a per-monitor DPI aware host the DPI
    // of its monitor, otherwise the screen's as the process sees it (96 in a host unaware of DPI).
    virtual int Dpi() const = 0;

    // The caption labels (numbering above). Labels size themselves to their text, in their font
    // at `dpi` pixels an inch.
    virtual void AttachLabel(int label, int left, int top, const FontSpec& font, int dpi) = 0;
    virtual void SetLabelText(int label, const std::string& text) = 0;
    virtual std::string LabelText(int label) const = 0;
    virtual int LabelWidth(int label) const = 0;
    virtual void SetLabelLeft(int label, int left) = 0;
    virtual void SetLabelTop(int label, int top) = 0;
    virtual Bounds LabelBounds(int label) const = 0;
    virtual void SetLabelVisible(int label, bool visible) = 0;
    virtual bool LabelVisible(int label) const = 0;

    // The decimal separator of the user's locale, for caption texts.
    virtual char DecimalSeparator() const = 0;
    // The thousands separator of the user's locale as UTF-8 (it need not be ASCII); may be empty.
    virtual std::string ThousandSeparator() const = 0;

    // Waits until done() holds. On the windows' own thread it meanwhile delivers messages that other
    // threads send to this thread's windows: a thread being waited for may be sending one (a host
    // label's text set from a frame handler) and would otherwise wait for the waiter. Messages
    // posted to the queue stay there.
    virtual void WaitDeliveringSentMessages(const std::function<bool()>& done) = 0;

    // Callable from any thread: whether the 3D area can be seen at all: it and every window above it
    // shown, the top-level window not minimised, and its client area not empty. (Covered by other
    // windows still counts as seen: the swap chain tells that.)
    virtual bool CanBeSeen() const = 0;

    // Callable from any thread: queues HandleRendererLost to the view's window thread, to be
    // delivered when that thread next dispatches its messages. Dropped once the windows are gone.
    virtual void PostRendererLost() = 0;

    // Callable from any thread: queues HandleRelayout to the view's window thread (as a DPI change
    // of its window does), for a DPI change or a resize that came while the view could not lay
    // itself out. Dropped once the windows are gone.
    virtual void PostRelayout() = 0;
};

} // namespace ondavix
