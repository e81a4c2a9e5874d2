#pragma once
// Keeps this library loaded while any view it made is live. A host that unloads the library with
// views still open would otherwise leave their render threads, window procedures and timers running
// in unmapped code, and the host would crash at some later, unrelated moment. The library is
// released once the last view is freed; if the host let go of it meanwhile, it unloads then.
#include <windows.h>

#include <mutex>

namespace ondavix {

class LibraryHold {
public:
    void ViewAdded();
    // The module to free once the caller has left the library (the last view is gone), or null.
    [[nodiscard]] HMODULE ViewRemoved();

private:
    std::mutex mutex_;
    int views_ = 0;
    HMODULE held_ = nullptr;
};

} // namespace ondavix
