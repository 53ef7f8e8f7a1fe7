#pragma once
// The sBus packet protocol of the command interface: six-byte headers, each
// message as a 4-byte micropacket with its length and a megapacket with its
// bytes, and the host-server requests that the board's processes send and the
// host answers inline wherever it reads.
#include <cstddef>
#include <cstdint>

namespace cmdif {

constexpr std::size_t sbus_header_size = 6;
constexpr std::uint8_t type_iserver = 0;
constexpr std::uint8_t type_command = 3;
constexpr std::size_t ack_buffer_size = 256;
constexpr std::size_t message_buffer_size = 2048;
constexpr std::size_t boot_buffer_size = 2048;
constexpr std::uint32_t max_reply_length = 512;
constexpr std::uint32_t max_mega_length = 2048;

struct sBusHeader {
    std::uint16_t length = 0;  // payload bytes after the header
    std::uint8_t destination = 0;
    std::uint8_t source = 0;
    std::uint8_t type = 0;
    std::uint8_t reserved = 0;
};

void encode_header(const sBusHeader& header, std::uint8_t* out);
sBusHeader decode_header(const std::uint8_t* bytes);

extern std::int16_t host_source;       // low byte: source of every packet sent
extern std::int32_t command_channel;   // destination of every command
extern std::uint8_t ack_buffer[ack_buffer_size];
extern std::uint32_t ack_length;       // bytes held of the last serviced acknowledgement
extern std::int32_t serviced_acks;     // taken in by D_putH since the last sync
extern const char* operation_name;     // the command in progress, for fatal messages
extern std::int32_t commands_since_sync;

int D_inputPending();
void D_putH(std::int32_t channel, std::uint32_t length, const std::uint8_t* data);
int D_serviceAck();
// Readers take the buffer's size: bytes past it are read from the link and dropped.
int D_getH(std::int32_t* length, std::uint8_t* buffer, std::size_t capacity);
int D_getAny(std::int32_t* source, std::int32_t* length, std::uint8_t* buffer, std::size_t capacity);
int D_buggetH(std::int32_t* length, std::uint8_t* buffer, std::size_t capacity);
int D_getAcks(std::uint8_t* buffer, std::size_t capacity, int n);
void D_getRequest(std::uint8_t* buffer, std::size_t capacity);
int D_getBootMessage(std::int32_t* source, std::int32_t* length, std::uint8_t* buffer, std::size_t capacity);

// Serves the request of `length` bytes in `packet` and answers it; the reply
// is built in the same buffer of `capacity` bytes.
void Iserver_action(int requester, std::uint8_t* packet, std::size_t length, std::size_t capacity);
void Iserver_reply(int requester, std::size_t length, const std::uint8_t* data);

void reset_packets();

}  // namespace cmdif
