#include "d3d/SharedDeviceSource.h"

namespace ondavix {

std::shared_ptr<SharedDevice> SharedDeviceSource::Acquire()
{
    std::lock_guard lock(mutex_);
    std::shared_ptr<SharedDevice> device = current_.lock();
    if (!device || device->Lost()) {
        device = std::make_shared<SharedDevice>(create_);
        current_ = device;
    }
    return device;
}

} // namespace ondavix
