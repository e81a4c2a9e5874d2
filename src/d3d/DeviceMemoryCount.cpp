#include "d3d/DeviceMemoryCount.h"

#include <atomic>

namespace ondavix {
namespace {

std::atomic<std::uint64_t> deviceBytes{0};

} // namespace

std::uint64_t DeviceBytesInUse() { return deviceBytes.load(); }

CountedDeviceBytes::CountedDeviceBytes(std::uint64_t bytes) : bytes_(bytes) { deviceBytes += bytes_; }

CountedDeviceBytes::~CountedDeviceBytes() { deviceBytes -= bytes_; }

} // namespace ondavix
