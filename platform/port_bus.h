#pragma once
// x86 port I/O on a small bus: devices claim port ranges and answer the
// accesses in them, the way a PC emulator's I/O layer does. A port nobody
// claims reads 0xFF and ignores writes, as an empty ISA slot did.
#include <cstddef>
#include <cstdint>

namespace platform {

using Port = std::uint16_t;

class PortDevice {
public:
    virtual ~PortDevice() = default;
    virtual std::uint8_t read8(Port port) = 0;
    virtual void write8(Port port, std::uint8_t value) = 0;
    // A 16-bit write (one element of a rep outsw); by default two byte writes,
    // low byte first.
    virtual void write16(Port port, std::uint16_t value);
};

std::uint8_t in8(Port port);
void out8(Port port, std::uint8_t value);
// Writes `count` 16-bit words to one port, as rep outsw does.
void out16s(Port port, const std::uint16_t* words, std::size_t count);

// Claims [first, first + count) for a device while the object lives. A later
// claim over the same ports shadows an earlier one until it is released.
class PortClaim {
public:
    PortClaim(Port first, std::size_t count, PortDevice& device);
    ~PortClaim();
    PortClaim(const PortClaim&) = delete;
    PortClaim& operator=(const PortClaim&) = delete;

private:
    Port first_;
    std::size_t count_;
    PortDevice* device_;
};

// The device that answers a port, or null.
PortDevice* port_owner(Port port);

}  // namespace platform
