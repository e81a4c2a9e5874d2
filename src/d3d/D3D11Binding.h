#pragma once
// Direct3D 11 is bound at its first use, not when the library loads, so that the library loads
// (and reports a clean failure) on a machine without d3d11.dll.
#include <windows.h>
#include <d3d11.h>

namespace ondavix {

// D3D11CreateDevice from the system directory's d3d11.dll, bound at the first call and kept for
// the life of the process. Throws OndavixError when the library or the entry point is missing,
// carrying the loader's Win32 error as HRESULT_FROM_WIN32 (and tries again at the next call).
PFN_D3D11_CREATE_DEVICE BoundD3D11CreateDevice();

} // namespace ondavix
