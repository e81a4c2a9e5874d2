#include <windows.h>

#include "audio/BassBinding.h"
#include "library/ReleaseOnReturn.h"

// The BASS libraries are bound at the first export call rather than here: loading libraries while
// the loader lock is held can deadlock. They are freed here when a host unloads the library; at
// process exit the system reclaims them, and touching other modules then is unsafe.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        ondavix::ReleaseProcessBass();
        ondavix::DiscardReleaseOnReturn();
    }
    return TRUE;
}
