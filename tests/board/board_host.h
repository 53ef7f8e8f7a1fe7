/*
 * Frames and unframes link messages for the board tests. A message is a 32-bit length word and a
 * payload: the low 16 bits give the size, bits 16 to 23 the channel, and bit 31 marks host-server
 * traffic. Outgoing messages all pass through send(), which picks the byte or FIFO form; read()
 * polls the input status before it takes one message apart into a Got.
 */
#pragma once
// A minimal host for board tests: drives the adapter's ports directly, the
// way the link driver does, without any of the library's code.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/port_bus.h"

namespace board_test {

// Least significant byte first: 0x00FF0008 goes out as 08 00 FF 00.
inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

struct Got {
    std::uint32_t length_word = 0;
    std::vector<std::uint8_t> payload;
    bool iserver() const { return (length_word & 0x80000000u) != 0; }
    int channel() const { return static_cast<int>((length_word >> 16) & 0xFF); }
    // Word 0 is the action, so the data of a record starts at word 1. at() throws if the payload
    // is too short.
    std::uint32_t word(std::size_t i) const {
        std::uint32_t v = 0;
        for (int b = 3; b >= 0; --b) v = (v << 8) | payload.at(4 * i + static_cast<std::size_t>(b));
        return v;
    }
    int action() const { return static_cast<int>(word(0)); }
    // Needs a payload of at least four bytes, since the count is unsigned and the action word is
    // taken off.
    std::size_t data_words() const { return payload.size() / 4 - 1; }
};

class BoardHost {
public:
    explicit BoardHost(platform::Port base = 0x150) : base_(base) {}

    void reset() {
        platform::out8(port(16), 1);
        platform::out8(port(16), 0);
    }
    bool input_ready() { return platform::in8(port(2)) & 1; }
    void bytes(const std::vector<std::uint8_t>& data) {
        for (std::uint8_t b : data) platform::out8(port(1), b);
    }
    void words(const std::vector<std::uint8_t>& data) {
        std::vector<std::uint16_t> w;
        // Pairs bytes low half first; an odd last byte would be dropped, so send() pads before
        // calling this.
        for (std::size_t i = 0; i + 1 < data.size(); i += 2)
            w.push_back(static_cast<std::uint16_t>(data[i] | (data[i + 1] << 8)));
        platform::out16s(static_cast<platform::Port>(base_ ^ 4), w.data(), w.size());
    }

    // A data record in byte form or FIFO form (zero rounding).
    void record(int action, const std::vector<std::uint32_t>& data, bool fifo = false) {
        std::vector<std::uint8_t> payload;
        put32(payload, static_cast<std::uint32_t>(action));
        for (std::uint32_t w : data) put32(payload, w);
        send(static_cast<std::uint32_t>(payload.size()) | 0x00FF0000u, payload, fifo);
    }
    // A host-server reply: length rounded up to even.
    void iserver_reply(int channel, std::vector<std::uint8_t> reply, bool fifo = false) {
        // Three bytes become four, and the length word carries the rounded size.
        const std::uint32_t size = static_cast<std::uint32_t>(reply.size() + (reply.size() & 1));
        reply.resize(size, 0);
        send(0x80000000u | (static_cast<std::uint32_t>(channel) << 16) | size, reply, fifo);
    }
    void send(std::uint32_t length_word, std::vector<std::uint8_t> payload, bool fifo) {
        std::vector<std::uint8_t> lw;
        if (fifo) {
            // The FIFO form rounds up to whole 32-bit words, 10 bytes to 12, but the length word
            // keeps the unrounded size. The payload goes first because the length word, with bit
            // 30 set, is checked against what the FIFO already holds.
            payload.resize((payload.size() + 3) & ~std::size_t{3}, 0);
            words(payload);
            put32(lw, length_word | 0x40000000u);
            bytes(lw);
        } else {
            put32(lw, length_word);
            bytes(lw);
            bytes(payload);
        }
    }

    std::optional<Got> read() {
        // This status read is also what ends raw boot after a reset.
        if (!input_ready()) return std::nullopt;
        Got g;
        for (int i = 0; i < 4; ++i) g.length_word |= static_cast<std::uint32_t>(in()) << (8 * i);
        for (std::uint32_t i = 0; i < (g.length_word & 0xFFFF); ++i) g.payload.push_back(in());
        return g;
    }
    std::vector<Got> read_all() {
        std::vector<Got> all;
        while (auto g = read()) all.push_back(*g);
        return all;
    }

private:
    platform::Port port(int offset) const { return static_cast<platform::Port>(base_ + offset); }
    std::uint8_t in() { return platform::in8(port(0)); }
    platform::Port base_;
};

}  // namespace board_test
