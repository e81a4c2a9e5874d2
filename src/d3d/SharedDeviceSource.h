#pragma once
// Where renderers get their device: the one device every renderer of the source shares while any
// of them holds it. Once all have let go, it is released (its memory goes back); once it is lost,
// renderers made afterwards get a new one while the old one lives on with those still holding it.
#include <windows.h>
#include <d3d11.h>

#include <memory>
#include <mutex>

#include "d3d/SharedDevice.h"

namespace ondavix {

class SharedDeviceSource {
public:
    // `create` makes the devices (null: d3d11.dll's own).
    explicit SharedDeviceSource(PFN_D3D11_CREATE_DEVICE create = nullptr) : create_(create) {}

    // The device in use, or a new one. Thread-safe. Throws what SharedDevice's constructor throws.
    std::shared_ptr<SharedDevice> Acquire();

private:
    PFN_D3D11_CREATE_DEVICE create_;
    std::mutex mutex_;
    std::weak_ptr<SharedDevice> current_;
};

} // namespace ondavix
