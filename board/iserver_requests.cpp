/*
 * Encodes host-server requests as byte strings and works out how long the host's reply to one has
 * to be. Each builder starts from the tag byte and appends its fields through two low-byte-first
 * helpers; the channel travels beside the bytes, not inside them. The reply size is found by
 * reading the tag back from byte 0, so both halves depend on the tag staying first.
 */
#include "board/iserver_requests.h"

#include <utility>

namespace board::iserver {
namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Low half first, so 0x00012345 is stored as 45 23 01 00.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

IserverRequest stream_data(std::uint8_t tag, std::int32_t stream, std::string_view data, int channel) {
    // The inner braces make a one-byte vector holding the tag, not a vector of tag-many zeros.
    IserverRequest r{channel, {tag}};
    put32(r.bytes, static_cast<std::uint32_t>(stream));
    // The count field has 16 bits, so it matches the data only up to 65535 bytes.
    put16(r.bytes, static_cast<std::uint32_t>(data.size()));
    r.bytes.insert(r.bytes.end(), data.begin(), data.end());
    return r;
}

int get16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    // A field that does not fit in the bytes reads as 0, which keeps short replies from being read
    // past their end.
    if (bytes.size() < at + 2) return 0;
    return bytes[at] | (bytes[at + 1] << 8);
}

}  // namespace

std::string_view tag_name(int tag) {
    switch (tag) {
    case tag_write: return "write";
    case tag_flush: return "flush";
    case tag_putblock: return "putblock";
    case tag_getenv: return "getenv";
    case tag_exit: return "exit";
    case tag_command_line: return "command line";
    case tag_id: return "id";
    default: return "unknown";
    }
}

IserverRequest write(std::int32_t stream, std::string_view text, int channel) {
    return stream_data(tag_write, stream, text, channel);
}

IserverRequest putblock(std::int32_t stream, std::string_view data, int channel) {
    return stream_data(tag_putblock, stream, data, channel);
}

IserverRequest flush(std::int32_t stream, int channel) {
    IserverRequest r{channel, {tag_flush}};
    put32(r.bytes, static_cast<std::uint32_t>(stream));
    return r;
}

IserverRequest getenv(std::string_view name, int channel) {
    IserverRequest r{channel, {tag_getenv}};
    put16(r.bytes, static_cast<std::uint32_t>(name.size()));
    r.bytes.insert(r.bytes.end(), name.begin(), name.end());
    return r;
}

IserverRequest command_line(int channel) { return {channel, {tag_command_line}}; }
IserverRequest id(int channel) { return {channel, {tag_id}}; }
IserverRequest exit(int channel) { return {channel, {tag_exit}}; }
IserverRequest raw(std::vector<std::uint8_t> bytes, int channel) { return {channel, std::move(bytes)}; }

// For getenv and the command line the size is one leading byte, two length bytes and the text: a
// reply with 05 00 at bytes 1 and 2 must be 8 long. A reply too short for its length field gives
// 3.
int expected_reply_size(const std::vector<std::uint8_t>& request, const std::vector<std::uint8_t>& reply) {
    if (request.empty()) return -1;
    switch (request[0]) {
    case tag_write:
    case tag_putblock:
    case tag_flush:
        return 3;
    case tag_getenv:
    case tag_command_line:
        return 3 + get16(reply, 1);
    case tag_id:
        return 5;
    default:
        return -1;
    }
}

}  // namespace board::iserver
