/*
 * Holds one provider for the whole program and asks it for a device only when a base port has no
 * owner.
 */
#include "platform/device_provider.h"

#include <utility>

namespace platform {
namespace {

DeviceProvider& provider() {
    static DeviceProvider current;
    return current;
}

}  // namespace

void set_device_provider(DeviceProvider p) { provider() = std::move(p); }

bool attach_default_device(Port base) {
    if (port_owner(base)) return true;
    if (provider()) provider()(base);
    // The provider returns nothing, so the owner is looked up again to learn whether it claimed
    // the port.
    return port_owner(base) != nullptr;
}

ScopedDeviceProvider::ScopedDeviceProvider(DeviceProvider p) : previous_(std::move(provider())) {
    provider() = std::move(p);
}

ScopedDeviceProvider::~ScopedDeviceProvider() { provider() = std::move(previous_); }

}  // namespace platform
