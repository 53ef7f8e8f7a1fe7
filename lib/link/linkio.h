#pragma once
// Driver of the C012-style transputer link adapter: the port map, the reset,
// polled byte moves against the PC clock, word-port output, and the framing of
// records in the four link modes (raw, framed byte, framed FIFO, input test).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/port_bus.h"

struct LinkDevice {
    std::int32_t base;
    std::int32_t in_data;       // base + 0, read: one received byte
    std::int32_t out_data;      // base + 1, write: one byte to send
    std::int32_t in_status;     // base + 2, bit 0: a received byte is waiting
    std::int32_t out_status;    // base + 3, bit 0: the adapter can take a byte
    std::int32_t reset_line;    // base + 16, 1 asserts
    std::int32_t analyse_line;  // base + 17
};

struct LinkProtocol {
    int fifo = 0;    // 1: records go out in FIFO form
    int framed = 0;  // 1: records carry a length word; 0: raw bytes
    std::unique_ptr<LinkDevice> device;
};

namespace hyl {

constexpr int poll_budget = 40000;     // unsuccessful status reads between clock reads
constexpr int timeout_ticks = 500;     // 5 seconds from the start of a byte move
constexpr int reset_line_offset = 16;
constexpr int analyse_line_offset = 17;
constexpr std::size_t adapter_ports = 18;  // base .. base + 17

// The word port: the base with bit 2 inverted.
constexpr platform::Port word_port(std::int32_t base) { return static_cast<platform::Port>(base ^ 4); }

// A base port in hexadecimal as a device word gives it ("150", "0x150",
// surrounding blanks allowed). Nothing else, and no base whose adapter ports
// would run past the last port.
std::optional<platform::Port> parse_link_base(const char* text);

enum LinkMode {
    link_reset = 0,
    link_framed_byte = 1,
    link_framed_fifo = 2,
    link_raw = 3,
    link_input_test = 4,
};

}  // namespace hyl

extern int good_sends;                   // data records sent whole in framed byte mode
extern std::uint32_t last_length_word;   // the last length word received, for diagnostics

// The port map for the base port in `text` (hexadecimal). Asks the platform
// for a default device when nothing answers there. An unreadable text prints
// "Failed to init kzi interface device %s\n" and gives null.
std::unique_ptr<LinkDevice> initDevice(const char* text);
std::unique_ptr<LinkDevice> initDevice(platform::Port base);

void reset(LinkDevice* device);
void resetLoop();
int inputReady(LinkDevice* device);
void linkio_error(const char* message);

int outRecord(LinkDevice* device, const void* data, std::size_t count);
int inRecord(LinkDevice* device, void* buffer, std::size_t count);
int outint32(LinkDevice* device, std::uint32_t value);
void do_outsw(LinkDevice* device, const void* data, std::size_t bytes);

// A handle in raw mode on the device of initDevice(text), or null.
std::unique_ptr<LinkProtocol> protocol_init(const char* text);
int protocol_control(LinkProtocol* handle, int mode);

// One record: raw 1 is a host-server reply on `channel` without action tag;
// raw 0 a data record with tag `action` on channel 255. noconv 0 puts the
// payload's words into wire order first. More than 1024 bytes is fatal.
int send_protocol(LinkProtocol* handle, int channel, const void* data, int action, int size, int raw, int noconv);
int send_FIFO_protocol(LinkDevice* device, int channel, const void* data, int action, int size, int raw, int noconv);

// One record into `buffer`, which has room for `capacity` bytes: its channel,
// payload length and host-server flag. 0 after a protocol error (a length
// above 1040 or above the capacity is one).
int receive_protocol(LinkProtocol* handle, int* channel, std::uint8_t* buffer, std::size_t capacity, int* size,
                     int* raw);
