#include "library/LiveViews.h"

namespace ondavix {

void LiveViews::Add(TTavorin* view) {
    std::lock_guard lock(mutex_);
    views_.insert(view);
}

bool LiveViews::Remove(TTavorin* view) {
    std::lock_guard lock(mutex_);
    return views_.erase(view) != 0;
}

bool LiveViews::Contains(const void* handle) const {
    std::lock_guard lock(mutex_);
    return views_.count(handle) != 0;
}

} // namespace ondavix
