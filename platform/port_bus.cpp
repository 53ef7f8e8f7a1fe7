/*
 * Routes port accesses to the device with the newest claim on the port. The claims sit in one
 * process-wide list that PortClaim objects add to and remove from, and port_owner searches it for
 * each call.
 */
#include "port_bus.h"

#include <algorithm>
#include <vector>

namespace platform {
namespace {

struct Claim {
    Port first;
    std::size_t count;
    PortDevice* device;
};

// Latest claim last, so that lookups from the back find the shadowing one.
std::vector<Claim>& claims() {
    // Built on first use, so a claim made during static initialization finds a ready list.
    static std::vector<Claim> list;
    return list;
}

}  // namespace

void PortDevice::write16(Port port, std::uint16_t value) {
    write8(port, static_cast<std::uint8_t>(value & 0xFF));
    write8(port, static_cast<std::uint8_t>(value >> 8));
}

PortDevice* port_owner(Port port) {
    auto& list = claims();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        // The first test keeps the difference from going negative and turning huge in the cast. A
        // claim of 16 ports at 0x300 ends at 0x30F: 0x310 gives 16, which is not below 16.
        if (port >= it->first && static_cast<std::size_t>(port - it->first) < it->count) return it->device;
    }
    return nullptr;
}

std::uint8_t in8(Port port) {
    PortDevice* device = port_owner(port);
    return device ? device->read8(port) : 0xFF;
}

void out8(Port port, std::uint8_t value) {
    if (PortDevice* device = port_owner(port)) device->write8(port, value);
}

void out16s(Port port, const std::uint16_t* words, std::size_t count) {
    PortDevice* device = port_owner(port);
    if (!device) return;
    for (std::size_t i = 0; i < count; ++i) device->write16(port, words[i]);
}

PortClaim::PortClaim(Port first, std::size_t count, PortDevice& device)
    : first_(first), count_(count), device_(&device) {
    claims().push_back({first, count, &device});
}

PortClaim::~PortClaim() {
    auto& list = claims();
    auto it = std::find_if(list.rbegin(), list.rend(), [this](const Claim& c) {
        return c.first == first_ && c.count == count_ && c.device == device_;
    });
    // base() of a reverse iterator points one past its element, hence the step with next before
    // erasing.
    if (it != list.rend()) list.erase(std::next(it).base());
}

}  // namespace platform
