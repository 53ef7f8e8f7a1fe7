/*
 * Moves bytes to and from a link adapter through its data and status ports, each move paced by bit
 * 0 of a status register. The port numbers must be set through initXputer or initPorts before
 * anything touches the board. The record and block moves depend on link_alive: it starts at 0,
 * nothing here raises it, and the first timeout clears it, after which they return 0 without
 * touching a port. The single-byte OrFail moves ignore that flag and end the program rather than
 * report a failure.
 */
#include "cmdif/port_io.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/exit.h"
#include "platform/port_bus.h"

namespace cmdif {

PortMap ports;
std::uint32_t link_base = 0;
std::int16_t link_alive = 0;
std::int32_t fast_flag = 0;
char last_link_text[last_link_text_size] = "";

namespace {

platform::Port port(std::uint32_t p) { return static_cast<platform::Port>(p); }
bool ready(std::uint32_t status) { return (platform::in8(port(status)) & 1) != 0; }

// The link is given up: one line says so, since every command is silent from
// here on and the program would otherwise run on without a sign.
void link_timed_out() {
    link_alive = 0;
    std::fprintf(stderr, "Link to the board timed out; commands are ignored from now on\n");
    std::fflush(stderr);
}

// Polls bit 0 of a status register; false once one byte has needed another
// 40000 polls after the call's budget from `start` was used up.
bool wait_ready(std::uint32_t status, platform::Ticks start) {
    // The clock is read only after a byte has used up 40000 polls, and then on each further poll.
    // Because start belongs to the whole call, a long transfer may run past 600 ticks as long as
    // each byte turns ready within its 40000 polls; after that point a slower byte fails at once.
    int polls = 0;
    while (!ready(status)) {
        if (polls >= poll_budget) {
            const auto elapsed = static_cast<std::uint32_t>(platform::clock_ticks() - start);
            if (elapsed > static_cast<std::uint32_t>(timeout_ticks)) return false;
        }
        ++polls;
    }
    return true;
}

}  // namespace

void initPorts(std::uint32_t base) {
    ports.in_data = base;
    ports.out_data = base + 1;
    ports.in_status = base + 2;
    ports.out_status = base + 3;
    ports.reset_line = base + 16;
    ports.analyse_line = base + 17;
}

std::uint32_t initXputer() {
    std::uint32_t base = default_link_base;
    if (const char* text = std::getenv("TRANSPUTER")) {
        unsigned int value = 0;
        // %x accepts an optional 0x and stops at the first character that is not a hex digit, so
        // 150, 0x150 and 150z all give base 0x150. That puts the data and status ports at 0x150 to
        // 0x153, reset at 0x160 and analyse at 0x161.
        if (std::sscanf(text, "%x", &value) == 1) base = value;
    }
    link_base = base;
    initPorts(base);
    return base;
}

void resetLoop() {
    // Two edges of the clock tick, so the line is held at least one full tick.
    platform::Ticks last = platform::clock_ticks();
    for (int edges = 0; edges < 2;) {
        const platform::Ticks now = platform::clock_ticks();
        if (now != last) {
            ++edges;
            last = now;
        }
    }
}

// Pulses the reset line while analyse is low. The status registers are cleared while reset is
// still 1, and the line drops last. link_alive is left alone, so a link that has timed out stays
// dead after a reset by itself.
void reset() {
    platform::out8(port(ports.analyse_line), 0);
    platform::out8(port(ports.reset_line), 0);
    resetLoop();
    platform::out8(port(ports.reset_line), 1);
    resetLoop();
    platform::out8(port(ports.out_status), 0);
    platform::out8(port(ports.in_status), 0);
    platform::out8(port(ports.reset_line), 0);
}

// Waits before each write, so the last byte's own ready status has not been checked when this
// returns 1. A count of 0 succeeds on a live link.
int outRecord(const void* data, std::size_t count) {
    const platform::Ticks start = platform::clock_ticks();
    if (!link_alive) return 0;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < count; ++i) {
        if (!wait_ready(ports.out_status, start)) {
            link_timed_out();
            return 0;
        }
        platform::out8(port(ports.out_data), bytes[i]);
    }
    return 1;
}

int inRecord(void* buffer, std::size_t count) {
    const platform::Ticks start = platform::clock_ticks();
    if (!link_alive) return 0;
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    for (std::size_t i = 0; i < count; ++i) {
        if (!wait_ready(ports.in_status, start)) {
            link_timed_out();
            // The bytes read so far stay in the buffer and the rest is untouched, so a result of 0
            // can leave it partly filled.
            return 0;
        }
        bytes[i] = platform::in8(port(ports.in_data));
    }
    return 1;
}

// The fast loops keep their order (output writes before it waits) but wait
// with the same budget as the timed ones, so a dead board cannot hang them.
int outBlock(const void* data, std::size_t count) {
    if (!fast_flag) return outRecord(data, count);
    const platform::Ticks start = platform::clock_ticks();
    if (!link_alive) return 0;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < count; ++i) {
        // The first byte goes out unchecked, so the output must already be ready on entry. In
        // exchange, the output is ready again after the last byte when this returns 1.
        platform::out8(port(ports.out_data), bytes[i]);
        if (!wait_ready(ports.out_status, start)) {
            link_timed_out();
            return 0;
        }
    }
    return 1;
}

int inBlock(void* buffer, std::size_t count) {
    if (!fast_flag) return inRecord(buffer, count);
    const platform::Ticks start = platform::clock_ticks();
    if (!link_alive) return 0;
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    for (std::size_t i = 0; i < count; ++i) {
        if (!wait_ready(ports.in_status, start)) {
            link_timed_out();
            return 0;
        }
        bytes[i] = platform::in8(port(ports.in_data));
    }
    return 1;
}

// Counts polls without reading the clock, so how long it waits depends on the speed of the
// machine. fatalError does not return, which is why no value follows it.
int outputOrFail(std::uint8_t byte) {
    platform::out8(port(ports.out_data), byte);
    for (int polls = 0; polls < poll_budget; ++polls)
        if (ready(ports.out_status)) return 1;
    fatalError("Fail in outputOrFail\n");
}

int inputOrFail(std::uint8_t* byte) {
    for (int polls = 0; polls < poll_budget; ++polls) {
        if (ready(ports.in_status)) {
            *byte = platform::in8(port(ports.in_data));
            return 1;
        }
    }
    fatalError("Fail in inputOrFail\n");
}

int inputReady() { return platform::in8(port(ports.in_status)) & 1; }

void fatalError(const char* format, ...) {
    std::fprintf(stderr, "ERROR: %s", last_link_text);
    std::va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fflush(stderr);
    platform::program_exit(fatal_exit_code);
}

void printError(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fflush(stderr);
}

void trace_hook(const char*, ...) {}

// The port numbers go back to 0 too, so initXputer or initPorts has to run again before the next
// transfer.
void reset_port_io() {
    ports = {};
    link_base = 0;
    link_alive = 0;
    fast_flag = 0;
    last_link_text[0] = '\0';
}

}  // namespace cmdif
