/*
 * Models the adapter's registers as port reads and writes that call straight into the attached
 * peer. Host bytes and words go to the peer at once, while peer output waits in a queue that the
 * data register drains. Input status polls also drive the peer, and an asserted reset line cuts
 * the peer off until it is released.
 */
#include "board/link_adapter.h"

namespace board {
namespace {
constexpr int in_data = 0;
constexpr int out_data = 1;
constexpr int in_status = 2;
constexpr int out_status = 3;
constexpr int reset_line = 16;
constexpr int analyse_line = 17;
}  // namespace

// Base 0x150 puts the word port at 0x154, already claimed; base 0x154 puts it at 0x150, below the
// range, so it needs a second claim.
LinkAdapter::LinkAdapter(platform::Port base) : base_(base) {
    claim_ = std::make_unique<platform::PortClaim>(base, register_ports, *this);
    // With bit 2 of the base clear the word port lies inside the register range.
    if (word_port() < base_ || word_port() >= base_ + register_ports)
        word_claim_ = std::make_unique<platform::PortClaim>(word_port(), 1, *this);
}

LinkAdapter::~LinkAdapter() = default;

void LinkAdapter::send_to_host(const std::uint8_t* bytes, std::size_t count) {
    to_host_.insert(to_host_.end(), bytes, bytes + count);
}

std::uint8_t LinkAdapter::read8(platform::Port port) {
    if (port == word_port()) return 0xFF;
    switch (port - base_) {
    case in_data: {
        // An empty queue reads as 0, just like a queued zero byte; the input status tells them
        // apart.
        if (to_host_.empty()) return 0;
        const std::uint8_t value = to_host_.front();
        to_host_.pop_front();
        return value;
    }
    case in_status:
        ++input_status_reads_;
        // The peer runs before the queue is tested, so bytes it queues here can show in this same
        // read. It is called during held polls too.
        if (peer_ && !reset_asserted_) peer_->on_input_status_read();
        if (input_hold_ > 0) {
            --input_hold_;
            return 0;
        }
        return to_host_.empty() ? 0 : 1;
    case out_status:
        ++output_status_reads_;
        // Without a budget, room is unlimited; a budget of 0 reads as full.
        return output_ready_ && !reset_asserted_ && (!output_budget_ || *output_budget_ > 0) ? 1 : 0;
    case reset_line:
        return 0;  // the error flag: never set
    default:
        return 0xFF;
    }
}

void LinkAdapter::write8(platform::Port port, std::uint8_t value) {
    if (port == word_port()) {
        note(PortEvent::word_port_byte, value);
        return;
    }
    switch (port - base_) {
    case out_data:
        note(PortEvent::data_byte, value);
        // Stops at 0, since the unsigned count would otherwise wrap to a huge budget.
        if (output_budget_ && *output_budget_ > 0) --*output_budget_;
        if (peer_ && !reset_asserted_) peer_->on_byte(value);
        break;
    case in_status:
        note(PortEvent::in_status_write, value);
        break;
    case out_status:
        note(PortEvent::out_status_write, value);
        break;
    case reset_line: {
        note(PortEvent::reset_line, value);
        const bool asserted = (value & 1) != 0;
        if (asserted) to_host_.clear();
        // Only a change from 1 to 0 counts as a release, so repeated zeros do not reset the peer
        // again. The flag is updated before the call, so the peer already sees the line as
        // released.
        const bool released = reset_asserted_ && !asserted;
        reset_asserted_ = asserted;
        if (released && peer_) peer_->on_reset();
        break;
    }
    case analyse_line:
        note(PortEvent::analyse_line, value);
        analyse_ = value;
        break;
    default:
        break;
    }
}

void LinkAdapter::write16(platform::Port port, std::uint16_t value) {
    // Word writes to other ports take the base class's handling.
    if (port != word_port()) {
        PortDevice::write16(port, value);
        return;
    }
    note(PortEvent::word, value);
    if (peer_ && !reset_asserted_) peer_->on_word(value);
}

}  // namespace board
