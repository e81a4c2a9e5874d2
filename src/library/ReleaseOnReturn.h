#pragma once
// The last view's Tavorin_Free drops the reference the library holds on itself. When the host has
// already let go of the library, that drop unloads it, so it cannot happen in the library's own code:
// the export would return through unmapped memory. It happens instead in a few instructions placed
// outside the library, which Tavorin_Free jumps to as its very last act (FreeExportEntry.cpp): they
// free the library and return Tavorin_Free's success value straight to the host.
#include <windows.h>

extern "C" {
// The code Tavorin_Free jumps to with the module to free (rcx in 64-bit, ecx in 32-bit), its
// return address still the host's. Null until prepared.
extern void* ondavix_release_on_return;
}

namespace ondavix {

// Makes the code, once per load of the library; false if it cannot be made.
bool PrepareReleaseOnReturn();

// Called on the way out of Tavorin_Free with a module to release: hostStack is an address in the
// export's own frame, above everything the released code calls.
void NoteReleaseOnReturn(const void* hostStack);

// Frees the code when the library unloads, unless the unload is running inside it.
void DiscardReleaseOnReturn();

} // namespace ondavix
