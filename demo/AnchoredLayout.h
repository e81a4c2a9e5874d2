#pragma once
// Keeps controls at their designed distances to the window edges they are anchored to when
// the window's client area changes size. A control anchored to both opposite edges
// stretches; a control anchored to one edge moves with it.
#include <windows.h>

#include <vector>

namespace quellmoor {

enum Anchor : unsigned {
    AnchorLeft = 1,
    AnchorTop = 2,
    AnchorRight = 4,
    AnchorBottom = 8,
};

struct DesignRect {
    int left;
    int top;
    int width;
    int height;
};

class AnchoredLayout {
public:
    AnchoredLayout(int designClientWidth, int designClientHeight);

    // A control that was placed at `design` in a client area of the design size.
    void Add(HWND control, DesignRect design, unsigned anchors);

    // Where an anchored control goes in a client area of the given size.
    static DesignRect Place(DesignRect design, unsigned anchors, int designClientWidth,
                            int designClientHeight, int clientWidth, int clientHeight);

    // Moves and sizes every control for the new client size.
    void Apply(int clientWidth, int clientHeight) const;

private:
    struct Entry {
        HWND control;
        DesignRect design;
        unsigned anchors;
    };
    int designClientWidth_;
    int designClientHeight_;
    std::vector<Entry> entries_;
};

} // namespace quellmoor
