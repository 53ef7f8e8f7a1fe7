#pragma once
// Lowest layer of the command interface's board link: the C012-style link
// adapter's ports, byte moves polled against the PC clock, and the link-alive
// flag that turns every layer above into a no-op once the link has failed.
#include <cstddef>
#include <cstdint>

namespace cmdif {

constexpr int poll_budget = 40000;  // unsuccessful status reads between clock reads
constexpr int timeout_ticks = 600;  // budget of one transfer, from its start
constexpr std::uint32_t default_link_base = 0x150;
constexpr int fatal_exit_code = 666;

struct PortMap {
    std::uint32_t in_data = 0;       // base + 0
    std::uint32_t out_data = 0;      // base + 1
    std::uint32_t in_status = 0;     // base + 2
    std::uint32_t out_status = 0;    // base + 3
    std::uint32_t reset_line = 0;    // base + 16
    std::uint32_t analyse_line = 0;  // base + 17
};

extern PortMap ports;
extern std::uint32_t link_base;
extern std::int16_t link_alive;  // 0: every transfer and command does nothing
extern std::int32_t fast_flag;   // nonzero: block moves skip the per-call budget
constexpr std::size_t last_link_text_size = 128;
extern char last_link_text[last_link_text_size];

void initPorts(std::uint32_t base);
// Reads TRANSPUTER (hexadecimal; 0x150 when unset or unreadable), keeps it as
// the link base and sets the ports from it.
std::uint32_t initXputer();
void resetLoop();
void reset();

int outRecord(const void* data, std::size_t count);
int inRecord(void* buffer, std::size_t count);
int outBlock(const void* data, std::size_t count);
int inBlock(void* buffer, std::size_t count);
int outputOrFail(std::uint8_t byte);
int inputOrFail(std::uint8_t* byte);
int inputReady();

[[noreturn]] void fatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void printError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Trace texts of the host service go here and are dropped.
void trace_hook(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Puts the link layer back to its state at program start (tests).
void reset_port_io();

}  // namespace cmdif
