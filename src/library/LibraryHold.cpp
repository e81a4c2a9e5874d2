#include "library/LibraryHold.h"

namespace ondavix {
namespace {

HMODULE ReferenceThisLibrary() {
    HMODULE module = nullptr;
    // Without the unchanged-refcount flag this adds a reference, as LoadLibrary would.
    const auto address = reinterpret_cast<LPCWSTR>(&ReferenceThisLibrary);
    return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, address, &module) ? module : nullptr;
}

// Runs on a pool thread: the reference is dropped only after this function has returned, so the
// library may unload here without pulling code out from under a running call.
VOID CALLBACK ReleaseWhenDone(PTP_CALLBACK_INSTANCE instance, PVOID module) {
    FreeLibraryWhenCallbackReturns(instance, static_cast<HMODULE>(module));
}

} // namespace

void LibraryHold::ViewAdded() {
    std::lock_guard lock(mutex_);
    if (views_++ == 0) held_ = ReferenceThisLibrary();
}

void LibraryHold::ViewRemoved() {
    std::lock_guard lock(mutex_);
    if (views_ == 0 || --views_ > 0 || !held_) return;
    // Freed from here, the last reference would unmap the code this call returns through. If no
    // pool thread can take the release, the library simply stays loaded.
    if (TrySubmitThreadpoolCallback(&ReleaseWhenDone, held_, nullptr)) held_ = nullptr;
}

} // namespace ondavix
