#pragma once
// Mouse and key messages of the 3D area become the view's input events. The inner panel and the
// placeholder take the mouse messages (the placeholder also key-down), the view itself the wheel;
// a handler may change the wheel distance or the key code, and the changed message is what the
// default handling then sees.
#include <optional>
#include <windows.h>

#include "view/ViewWindows.h"

namespace ondavix {

enum class InputReceiver { View, InnerPanel, Placeholder };

// The event a message raises at that receiver, or nothing for a message it does not handle.
std::optional<InputEvent> TranslateInputMessage(InputReceiver receiver, UINT message, WPARAM wParam, LPARAM lParam);

// The message's wParam carrying the handler's wheel distance or key code.
WPARAM ApplyInputEvent(const InputEvent& event, UINT message, WPARAM wParam);

// Handles one message at a receiver: finds the view (the receiver's parent for the inner panel,
// its grandparent for the placeholder), raises the event and passes the message on to the
// default handling unless the handler failed. Nothing for messages the receiver does not handle.
std::optional<LRESULT> ForwardInputMessage(InputReceiver receiver, HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam);

} // namespace ondavix
