#include "ValueUnderCursor.h"

namespace quellmoor {

std::optional<LineValue> LineValueAtScreenPoint(t_Tavorin_Display view, HWND host, POINT screenPoint)
{
    if (view == nullptr || host == nullptr || !OndavixLoaded || OndavixGetValueAt == nullptr)
        return std::nullopt;
    // The point must show the host or one of its descendants: a menu, a dialog or another
    // program over the view hides the line from the user.
    const HWND shown = WindowFromPoint(screenPoint);
    if (shown == nullptr || (shown != host && !IsChild(host, shown)))
        return std::nullopt;
    POINT client = screenPoint;
    if (!ScreenToClient(host, &client))
        return std::nullopt;
    LineValue value{};
    if (!OndavixGetValueAt(view, client.x, client.y, &value.frequencyHz, &value.levelDb))
        return std::nullopt;
    return value;
}

} // namespace quellmoor
