#include "widgets/Win32ViewWindows.h"

#include <array>
#include <atomic>

#include "base/OndavixError.h"
#include "widgets/Label.h"
#include "widgets/PlaceholderImage.h"
#include "widgets/InnerPanel.h"
#include "widgets/Utf16.h"
#include "widgets/ViewPanel.h"
#include "widgets/WindowDpi.h"

namespace ondavix {

namespace {

constexpr wchar_t kInnerCaption[] = L"TTavorin by Tressik";

class Win32ViewWindows final : public IViewWindows {
public:
    Win32ViewWindows(HWND parent, IViewWindowEvents& events)
        : view_(std::make_unique<ViewPanel>(parent, events)),
          inner_(std::make_unique<InnerPanel>(view_->Handle(), events, view_->Color(), kInnerCaption)),
          placeholder_(std::make_unique<PlaceholderImage>(inner_->Handle()))
    {
        for (auto& label : labels_)
            label = std::make_unique<Label>(view_->Handle());
        innerHandle_ = inner_->Handle();
    }

    // Members go in reverse order: labels, placeholder, inner panel, view.
    ~Win32ViewWindows() override = default;

    void StartReportingResizes() { view_->StartReportingResizes(); }

    void* ViewHandle() const override { return view_->Handle(); }
    void SetViewColor(WindowColor color) override { view_->SetColor(color); }
    WindowColor ViewColor() const override { return view_->Color(); }
    void SetBevelLowered(bool lowered) override { view_->SetBevelLowered(lowered); }
    bool BevelLowered() const override { return view_->BevelLowered(); }
    void SetViewBounds(const Bounds& bounds) override { view_->SetBoundsReportingErrors(bounds); }
    Bounds ViewBounds() const override { return view_->BoundsInParent(); }

    void ShowView() override
    {
        HWND view = view_->Handle();
        view_->RealignChildren();
        if (!SetWindowPos(view, nullptr, 0, 0, 0, 0,
                          SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE))
            throw OndavixError("Error: Showing the view failed.");
        RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }

    void* InnerHandle() const override { return inner_->Handle(); }
    void SetInnerColor(WindowColor color) override { inner_->SetColor(color); }
    WindowColor InnerColor() const override { return inner_->Color(); }

    void SetInnerBounds(const Bounds& bounds) override
    {
        inner_->SetFillsParent(false);
        inner_->SetBoundsInParent(bounds);
    }

    void SetInnerFill() override { inner_->SetFillsParent(true); }
    Bounds InnerBounds() const override { return inner_->BoundsInParent(); }
    int InnerClientWidth() const override { return InnerClient().right; }
    int InnerClientHeight() const override { return InnerClient().bottom; }

    void BringInnerToFront() override
    {
        if (!SetWindowPos(inner_->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE))
            throw OndavixError("Error: Ordering the inner panel failed.");
    }

    void SetInnerPresenting(bool presenting) override { inner_->SetPresenting(presenting); }

    void SetPlaceholderVisible(bool visible) override { placeholder_->SetVisible(visible); }
    bool PlaceholderVisible() const override { return placeholder_->Visible(); }

    void SetPlaceholderPicture(const Picture& picture) override
    {
        UniqueBitmap bitmap;
        if (!picture.Empty()) {
            // 32 bits a pixel in the picture's own order: no row padding, 0x00RRGGBB as GDI lays it out.
            bitmap.reset(CreateBitmap(picture.width, picture.height, 1, 32, picture.pixels.data()));
            if (!bitmap)
                throw OndavixError("Error: Copying the picture failed.");
        }
        placeholder_->SetPicture(std::move(bitmap));
        picture_ = picture;
    }
    Picture PlaceholderPicture() const override { return picture_; }

    int Dpi() const override { return WindowDpi(view_->Handle()); }

    void AttachLabel(int label, int left, int top, const FontSpec& font, int dpi) override
    {
        Label& target = LabelAt(label);
        // Labels are children of the view from the start; attaching places them and gives them
        // their copy of the font.
        target.SetFont(font, dpi);
        const Bounds bounds = target.BoundsInParent();
        target.SetBoundsInParent(Bounds{left, top, bounds.width, bounds.height});
    }

    void SetLabelText(int label, const std::string& text) override { LabelAt(label).SetText(text); }
    std::string LabelText(int label) const override { return LabelAt(label).Text(); }
    int LabelWidth(int label) const override { return LabelAt(label).BoundsInParent().width; }

    void SetLabelLeft(int label, int left) override
    {
        Label& target = LabelAt(label);
        Bounds bounds = target.BoundsInParent();
        bounds.left = left;
        target.SetBoundsInParent(bounds);
    }

    void SetLabelTop(int label, int top) override
    {
        Label& target = LabelAt(label);
        Bounds bounds = target.BoundsInParent();
        bounds.top = top;
        target.SetBoundsInParent(bounds);
    }

    Bounds LabelBounds(int label) const override { return LabelAt(label).BoundsInParent(); }
    void SetLabelVisible(int label, bool visible) override { LabelAt(label).SetVisible(visible); }
    bool LabelVisible(int label) const override { return LabelAt(label).Visible(); }

    char DecimalSeparator() const override
    {
        wchar_t separator[8] = {};
        if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) <= 0)
            return '.';
        // Captions are built as narrow text; a separator outside ASCII cannot be one char.
        if (separator[0] == L'\0' || separator[0] > 0x7F)
            return '.';
        return static_cast<char>(separator[0]);
    }

    void PostRendererLost() override { view_->PostRendererLost(); }
    void PostRelayout() override { view_->PostRelayout(); }

    // Reads window state only, so it is safe from the render thread: nothing is sent to the window
    // thread, which may be waiting for that very thread.
    bool CanBeSeen() const override
    {
        HWND inner = innerHandle_.load();
        if (!inner || !IsWindow(inner) || !IsWindowVisible(inner))
            return false;
        if (HWND root = GetAncestor(inner, GA_ROOT); root && IsIconic(root))
            return false;
        RECT client{};
        return GetClientRect(inner, &client) && client.right > 0 && client.bottom > 0;
    }

    void WaitDeliveringSentMessages(const std::function<bool()>& done) override
    {
        const bool windowThread = view_->OwnerThread() == GetCurrentThreadId();
        while (!done()) {
            if (!windowThread) {
                Sleep(1);
                continue;
            }
            // Wakes for a message sent to this thread, or after a millisecond to look again.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_SENDMESSAGE);
            // Peeking delivers the sent messages; nothing posted is taken from the queue.
            MSG message;
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }

    std::string ThousandSeparator() const override
    {
        wchar_t separator[8] = {};
        if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STHOUSAND, separator, 8) <= 0)
            return {};
        return NarrowToUtf8(separator);
    }

private:
    Label& LabelAt(int label) const
    {
        if (label < 0 || label >= kLabelCount)
            throw OndavixError("Error: No caption label " + std::to_string(label) + ".");
        return *labels_[static_cast<std::size_t>(label)];
    }

    RECT InnerClient() const
    {
        RECT client{};
        if (!GetClientRect(inner_->Handle(), &client))
            throw OndavixError("Error: Reading client area failed.");
        return client;
    }

    std::unique_ptr<ViewPanel> view_;
    std::unique_ptr<InnerPanel> inner_;
    std::unique_ptr<PlaceholderImage> placeholder_;
    Picture picture_; // what the host gave, read back as given
    // For the render thread, which must not ask the panel objects (the window thread owns them).
    std::atomic<HWND> innerHandle_{nullptr};
    std::array<std::unique_ptr<Label>, kLabelCount> labels_;
};

} // namespace

std::unique_ptr<IViewWindows> CreateViewWindows(HWND parent, IViewWindowEvents& events)
{
    if (!parent || !IsWindow(parent))
        throw OndavixError("Error: The parent window does not exist.");
    auto windows = std::make_unique<Win32ViewWindows>(parent, events);
    windows->StartReportingResizes();
    return windows;
}

} // namespace ondavix
