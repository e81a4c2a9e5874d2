/*
 * Gives widget tests a real host window, a sink that records what the view reports, message
 * pumping, and pictures of what a window paints. Each host is a child of one shared frame, created
 * with the first host, and its window procedure finds the object through the window's user data.
 * Windows belong to the thread that created them, so hosts have to be made, pumped and destroyed
 * on one thread. Posted messages arrive only while a test pumps. Snapshots need no pumping, as
 * they ask the window directly to paint into memory.
 */
#include "WidgetsTestSupport.h"

#include <stdexcept>
#include <string>
#include <thread>

namespace ondavix::testing {

// Counts before calling the handler, so a handler that throws is counted as well.
void FakeViewEvents::HandleResize()
{
    ++resizeCount;
    if (onResize)
        onResize();
}

// Stores a copy before the handler runs, because the handler may change the event. Without a
// handler the answer is true.
bool FakeViewEvents::ForwardInput(InputEvent& event)
{
    inputs.push_back(event);
    return handler ? handler(event) : true;
}

void FakeViewEvents::HandleWindowsDestroyed()
{
    if (onWindowsDestroyed)
        onWindowsDestroyed();
}

namespace {
constexpr wchar_t kHostClass[] = L"OndavixWidgetsTestHost";
}

namespace {

// Returns 0 on failure, which includes a name that is already registered, so callers keep to one
// registration per class.
ATOM RegisterHostClass(const wchar_t* name, WNDPROC proc)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // Windows expects the colour index plus one here, so that index 0 can be told from a null
    // brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = name;
    return RegisterClassExW(&windowClass);
}

// One top-level window for the whole run: without a window manager, Wine waits about two seconds
// whenever a top-level window is hidden or destroyed, so the hosts are children of this one.
HWND SharedFrame()
{
    static const HWND frame = [] {
        if (!RegisterHostClass(L"OndavixWidgetsTestFrame", DefWindowProcW))
            throw std::runtime_error("frame class");
        RECT rect{0, 0, 800, 600};
        // Other programs may share the X display: stay on top, and carry a name of our own.
        const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
        // Grows the rectangle by borders and title so that the client area is 800 by 600. Left and
        // top turn negative, hence the width is right minus left.
        AdjustWindowRect(&rect, style, FALSE);
        const std::wstring title = FrameTitle();
        HWND window = CreateWindowExW(WS_EX_TOPMOST, L"OndavixWidgetsTestFrame", title.c_str(), style, 50, 50,
                                      rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
        if (!window)
            throw std::runtime_error("frame window");
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
        return window;
    }();
    return frame;
}

} // namespace

// The process id keeps the frames of test programs running at the same time apart.
std::wstring FrameTitle()
{
    return L"Ondavix widgets test " + std::to_wstring(GetCurrentProcessId());
}

HostWindow::HostWindow(int clientWidth, int clientHeight)
{
    // A static, so the class is registered with the first host and reused by later ones.
    static const ATOM registered = RegisterHostClass(kHostClass, Proc);
    if (!registered)
        throw std::runtime_error("host class");
    // Passing this lets Proc pick up the object from the creation message.
    window_ = CreateWindowExW(0, kHostClass, L"host", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, clientWidth,
                              clientHeight, SharedFrame(), nullptr, GetModuleHandleW(nullptr), this);
    if (!window_)
        throw std::runtime_error("host window");
    UpdateWindow(window_);
    PumpFor(std::chrono::milliseconds(20));
}

HostWindow::~HostWindow()
{
    Destroy();
}

// May be called repeatedly: a test can destroy the host early, and the destructor then finds
// nothing to do. Child windows go with it.
void HostWindow::Destroy()
{
    if (window_) {
        DestroyWindow(window_);
        window_ = nullptr;
    }
}

LRESULT CALLBACK HostWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The object pointer arrives with this message and is stored at once. Messages without a
    // stored pointer go straight to the default handling.
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* host = reinterpret_cast<HostWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (host) {
        // Recorded and consumed: the default handling would pass the wheel message on to the
        // parent frame.
        if (message == WM_MOUSEWHEEL) {
            host->wheelDeltas.push_back(GET_WHEEL_DELTA_WPARAM(wParam));
            return 0;
        }
        if (message == WM_CONTEXTMENU) {
            ++host->contextMenus;
            return 0;
        }
        if (message == WM_NCDESTROY)
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Empties the queue before each check, and checks before looking at the clock, so the condition is
// tested at least once even with a zero timeout.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Wakes for new messages, or after 10 ms so that a condition changed by another thread
        // without a message is noticed too.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void PumpFor(std::chrono::milliseconds duration)
{
    PumpUntil([] { return false; }, duration);
}

// Maps both corners from screen to client coordinates of the reference. With the client origin at
// 100, 100, a window at 110, 120 sized 300 by 200 gives 10, 20, 310, 220.
RECT RectIn(HWND window, HWND reference)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(HWND_DESKTOP, reference, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

ClientSnapshot::ClientSnapshot(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    width_ = client.right;
    height_ = client.bottom;
    // An empty client area leaves no pixels, and Pixel then throws.
    if (width_ <= 0 || height_ <= 0)
        return;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width_;
    // A negative height stores the top row first, so y counts downwards as in the window. At 32
    // bits per pixel the rows have no padding.
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    // GDI may hold drawing back in a batch; it must be finished before the bits are read directly.
    // They belong to the bitmap, so they are copied before it is deleted.
    GdiFlush();
    const auto* source = static_cast<const std::uint32_t*>(bits);
    pixels_.assign(source, source + static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

COLORREF ClientSnapshot::Pixel(int x, int y) const
{
    // x must stay below the width, since at() checks just the combined index.
    const std::uint32_t bgrx = pixels_.at(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                          static_cast<std::size_t>(x));
    // The bitmap holds 0x00RRGGBB and a COLORREF is 0x00BBGGRR, so red and blue swap: 0x00604020
    // becomes 0x00204060.
    return RGB((bgrx >> 16) & 0xFF, (bgrx >> 8) & 0xFF, bgrx & 0xFF);
}

} // namespace ondavix::testing
