#pragma once
// Host-server (iserver) requests as the board's processes send them: the tag
// byte, then the fields without padding, 32-bit and 16-bit values low byte
// first. Tests use these to make the board ask the host for service.
#include <cstdint>
#include <string_view>
#include <vector>

namespace board {

struct IserverRequest {
    int channel = 1;  // the board process that asks; the reply comes back on it
    std::vector<std::uint8_t> bytes;
};

namespace iserver {

constexpr std::uint8_t tag_write = 13;
constexpr std::uint8_t tag_flush = 16;
constexpr std::uint8_t tag_putblock = 24;
constexpr std::uint8_t tag_getenv = 32;
constexpr std::uint8_t tag_exit = 35;
constexpr std::uint8_t tag_command_line = 40;
constexpr std::uint8_t tag_id = 42;

std::string_view tag_name(int tag);

IserverRequest write(std::int32_t stream, std::string_view text, int channel = 1);
IserverRequest putblock(std::int32_t stream, std::string_view data, int channel = 1);
IserverRequest flush(std::int32_t stream, int channel = 1);
IserverRequest getenv(std::string_view name, int channel = 1);
IserverRequest command_line(int channel = 1);
IserverRequest id(int channel = 1);
IserverRequest exit(int channel = 1);
// A request of any tag and body (unknown tags, malformed requests).
IserverRequest raw(std::vector<std::uint8_t> bytes, int channel = 1);

// The size of the host's reply to a request (from the reply's own length
// field where it has one), or -1 when the request gets no reply.
int expected_reply_size(const std::vector<std::uint8_t>& request, const std::vector<std::uint8_t>& reply);

}  // namespace iserver
}  // namespace board
