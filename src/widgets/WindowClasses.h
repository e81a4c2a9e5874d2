#pragma once
// The window classes of the view's components. They are registered once per process for the
// module that contains this code (the DLL when loaded by a host), on first use, from any thread.
#include <windows.h>

namespace ondavix {

enum class WindowClassKind { View, InnerPanel, Placeholder, Label };

const wchar_t* WindowClassName(WindowClassKind kind);

// Throws OndavixError when a class cannot be registered; a later call tries again.
void EnsureWindowClassesRegistered();

// The module whose code runs here: window classes belong to it.
HINSTANCE ModuleInstance();

} // namespace ondavix
