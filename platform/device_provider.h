#pragma once
// The PC the programs ran on had its link adapter plugged in. Here a program's
// main (or a test) names what sits behind an empty base port: when a driver
// opens a port range that no device claims, the provider is asked to attach
// one there. The driver never learns what answers.
#include <functional>

#include "platform/port_bus.h"

namespace platform {

// Attaches a device whose range starts at `base` (it must claim the ports
// itself and keep them claimed as long as it likes).
using DeviceProvider = std::function<void(Port base)>;

// Replaces the provider; an empty function removes it.
void set_device_provider(DeviceProvider provider);

// Called by a driver that is about to use the ports from `base` on: asks the
// provider when nothing answers at `base`. True when a device answers there
// afterwards.
bool attach_default_device(Port base);

// Installs a provider for a scope (tests); the previous one comes back after.
class ScopedDeviceProvider {
public:
    explicit ScopedDeviceProvider(DeviceProvider provider);
    ~ScopedDeviceProvider();
    ScopedDeviceProvider(const ScopedDeviceProvider&) = delete;
    ScopedDeviceProvider& operator=(const ScopedDeviceProvider&) = delete;

private:
    DeviceProvider previous_;
};

}  // namespace platform
