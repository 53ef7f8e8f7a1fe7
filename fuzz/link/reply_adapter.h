#pragma once
// The board's side of a link adapter for the link fuzz targets: the input
// bytes come in as the board's replies, and whatever the host sends is taken.
// A fatal link error leaves through the program's exit path, which throws
// expected_exit here so that the input ends there.
#include <cstddef>
#include <cstdint>

#include "platform/port_bus.h"

namespace fuzz_link {

class reply_adapter final : public platform::PortDevice {
public:
    reply_adapter(platform::Port base, const std::uint8_t* data, std::size_t size)
        : base_(base), data_(data), size_(size) {}
    std::uint8_t read8(platform::Port port) override {
        switch (port - base_) {
        case 0: return at_ < size_ ? data_[at_++] : 0;
        case 2: return at_ < size_ ? 1 : 0;  // a received byte waits
        case 3: return 1;                    // the adapter always takes a byte
        default: return 0;
        }
    }
    void write8(platform::Port, std::uint8_t) override {}

private:
    platform::Port base_;
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

struct expected_exit {};

[[noreturn]] inline void leave_input(int) { throw expected_exit{}; }

}  // namespace fuzz_link
