#pragma once
// Register model of a C012-style transputer link adapter on the port bus:
// data in and out, input and output status, the reset and analyse lines, and
// the word port (base XOR 4) that takes 16-bit writes for FIFO output. The
// board behind it sees bytes and words, never host objects, and reacts inside
// the host's port accesses.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/port_bus.h"

namespace board {

// The board side of the adapter.
class AdapterPeer {
public:
    virtual ~AdapterPeer() = default;
    // The reset line went back to 0 after being asserted.
    virtual void on_reset() = 0;
    // The host wrote a byte to the data register.
    virtual void on_byte(std::uint8_t value) = 0;
    // The host wrote a word to the word port.
    virtual void on_word(std::uint16_t value) = 0;
    // The host is about to read the input status register.
    virtual void on_input_status_read() = 0;
};

// One host access, kept while logging is on.
struct PortEvent {
    enum Kind { data_byte, word, reset_line, analyse_line, in_status_write, out_status_write, word_port_byte };
    Kind kind;
    std::uint16_t value;
    bool operator==(const PortEvent&) const = default;
};

class LinkAdapter : public platform::PortDevice {
public:
    static constexpr std::size_t register_ports = 18;  // base .. base + 17

    // Claims the adapter's ports at `base` and its word port.
    explicit LinkAdapter(platform::Port base);
    ~LinkAdapter() override;
    LinkAdapter(const LinkAdapter&) = delete;
    LinkAdapter& operator=(const LinkAdapter&) = delete;

    platform::Port base() const { return base_; }
    platform::Port word_port() const { return static_cast<platform::Port>(base_ ^ 4); }

    void attach(AdapterPeer* peer) { peer_ = peer; }

    // Board to host: bytes the host will read from the data register.
    void send_to_host(const std::uint8_t* bytes, std::size_t count);
    std::size_t pending_to_host() const { return to_host_.size(); }
    void clear_to_host() { to_host_.clear(); }

    // False: the output status never shows room, so host writes time out.
    void set_output_ready(bool ready) {
        output_ready_ = ready;
        output_budget_.reset();
    }
    // The output status shows room for `bytes` more data bytes, then never again.
    void stall_output_after(std::size_t bytes) { output_budget_ = bytes; }
    // The input status shows nothing for the next `polls` reads, whatever is
    // queued: what the board sends arrives while the host already waits.
    void hold_input_for(std::uint64_t polls) { input_hold_ = polls; }
    bool reset_asserted() const { return reset_asserted_; }
    std::uint8_t analyse() const { return analyse_; }

    std::uint64_t input_status_reads() const { return input_status_reads_; }
    std::uint64_t output_status_reads() const { return output_status_reads_; }

    void set_logging(bool on) { logging_ = on; }
    const std::vector<PortEvent>& log() const { return log_; }
    void clear_log() { log_.clear(); }

    std::uint8_t read8(platform::Port port) override;
    void write8(platform::Port port, std::uint8_t value) override;
    void write16(platform::Port port, std::uint16_t value) override;

private:
    void note(PortEvent::Kind kind, std::uint16_t value) {
        if (logging_) log_.push_back({kind, value});
    }

    platform::Port base_;
    AdapterPeer* peer_ = nullptr;
    std::deque<std::uint8_t> to_host_;
    bool output_ready_ = true;
    std::optional<std::size_t> output_budget_;
    bool reset_asserted_ = false;
    std::uint8_t analyse_ = 0;
    std::uint64_t input_hold_ = 0;
    std::uint64_t input_status_reads_ = 0;
    std::uint64_t output_status_reads_ = 0;
    bool logging_ = false;
    std::vector<PortEvent> log_;
    std::unique_ptr<platform::PortClaim> claim_;
    std::unique_ptr<platform::PortClaim> word_claim_;
};

}  // namespace board
