#include "AnchoredLayout.h"

namespace quellmoor {

namespace {

// Position and extent along one axis.
void PlaceAxis(int designStart, int designExtent, bool nearAnchor, bool farAnchor, int growth,
               int& start, int& extent)
{
    start = designStart;
    extent = designExtent;
    if (nearAnchor && farAnchor)
        extent = designExtent + growth;
    else if (farAnchor)
        start = designStart + growth;
    if (extent < 0)
        extent = 0;
}

} // namespace

AnchoredLayout::AnchoredLayout(int designClientWidth, int designClientHeight)
    : designClientWidth_(designClientWidth), designClientHeight_(designClientHeight)
{
}

void AnchoredLayout::Add(HWND control, DesignRect design, unsigned anchors)
{
    entries_.push_back({control, design, anchors});
}

DesignRect AnchoredLayout::Place(DesignRect design, unsigned anchors, int designClientWidth,
                                 int designClientHeight, int clientWidth, int clientHeight)
{
    DesignRect placed{};
    PlaceAxis(design.left, design.width, (anchors & AnchorLeft) != 0, (anchors & AnchorRight) != 0,
              clientWidth - designClientWidth, placed.left, placed.width);
    PlaceAxis(design.top, design.height, (anchors & AnchorTop) != 0, (anchors & AnchorBottom) != 0,
              clientHeight - designClientHeight, placed.top, placed.height);
    return placed;
}

void AnchoredLayout::Apply(int clientWidth, int clientHeight) const
{
    for (const Entry& entry : entries_) {
        const DesignRect placed = Place(entry.design, entry.anchors, designClientWidth_,
                                        designClientHeight_, clientWidth, clientHeight);
        // Controls that only move keep the size they have (a drop-down list's window height
        // includes its list, which is not the designed height).
        const bool stretches = ((entry.anchors & AnchorLeft) && (entry.anchors & AnchorRight)) ||
                               ((entry.anchors & AnchorTop) && (entry.anchors & AnchorBottom));
        const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (stretches ? 0 : SWP_NOSIZE);
        SetWindowPos(entry.control, nullptr, placed.left, placed.top, placed.width, placed.height,
                     flags);
    }
}

} // namespace quellmoor
