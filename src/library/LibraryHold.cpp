#include "library/LibraryHold.h"

#include "library/ReleaseOnReturn.h"

#include <utility>

namespace ondavix {
namespace {

HMODULE ReferenceThisLibrary() {
    HMODULE module = nullptr;
    // Without the unchanged-refcount flag this adds a reference, as LoadLibrary would.
    const auto address = reinterpret_cast<LPCWSTR>(&ReferenceThisLibrary);
    return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, address, &module) ? module : nullptr;
}

} // namespace

void LibraryHold::ViewAdded() {
    std::lock_guard lock(mutex_);
    if (views_++ > 0) return;
    // Without code to release it from, the reference could never be dropped safely; the library
    // then unloads only with the process, which is still better than unloading under a view.
    PrepareReleaseOnReturn();
    if (!held_) held_ = ReferenceThisLibrary();
}

HMODULE LibraryHold::ViewRemoved() {
    std::lock_guard lock(mutex_);
    if (views_ == 0 || --views_ > 0 || !held_ || !ondavix_release_on_return) return nullptr;
    return std::exchange(held_, nullptr);
}

} // namespace ondavix
