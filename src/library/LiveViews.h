#pragma once
// The views this library has handed out and not yet freed. A handle the library never gave out,
// or one already freed, is refused instead of being used.
#include <mutex>
#include <unordered_set>

namespace ondavix {

class TTavorin;

class LiveViews {
public:
    void Add(TTavorin* view);
    // True when the view was live; it is no longer afterwards.
    bool Remove(TTavorin* view);
    bool Contains(const void* handle) const;

private:
    mutable std::mutex mutex_;
    std::unordered_set<const void*> views_;
};

} // namespace ondavix
