#pragma once
// Device creation at one feature level only, as on a graphics card that offers no more: the
// renderer under test is made through one of these instead of d3d11.dll's own function.
#include <windows.h>
#include <d3d11.h>

namespace ondavix::test {

// The creation function that asks d3d11.dll for `level` alone (11_0, 10_1 or 10_0); null for
// other levels.
PFN_D3D11_CREATE_DEVICE CreatorAtLevel(D3D_FEATURE_LEVEL level);

// "11_0", "10_1", "10_0".
const char* LevelName(D3D_FEATURE_LEVEL level);

} // namespace ondavix::test
