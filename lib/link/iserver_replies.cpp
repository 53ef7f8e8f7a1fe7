/*
 * Answers a host-server request by switching on its first byte, the tag, and building the reply in
 * place over the request. Because the reply overwrites its own input, the handlers take out the
 * fields they need before they store the result byte. The write, putblock and getenv requests have
 * their inner length checked against the received length before the data is used. The reply leaves
 * through the caller's sender, whose result is passed back, while an empty result leaves the
 * request to the caller.
 */
#include "lib/link/iserver_replies.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/link/endian.h"
#include "lib/link/record_protocol.h"

namespace hyl {
namespace {

// Checks that a request holds its fixed fields; false (after a message) when
// it is shorter than `need` bytes.
bool request_holds(const std::uint8_t* request, int length, int need, const char* op_text) {
    if (length >= need) return true;
    std::printf("iserver_transaction, short request (tag %d, %d bytes) in %s\n", length > 0 ? request[0] : -1,
                length, op_text);
    return false;
}

// Widens through unsigned 16 bits, so a field of 0xFFFF counts as 65535 and fails the length
// checks instead of passing them as -1.
std::uint16_t field16(const std::uint8_t* at) {
    std::int16_t value = 0;
    get_int16(at, &value);
    return static_cast<std::uint16_t>(value);
}

// Write (13) and putblock (24): stream, count, data; printed for streams 1 and 2.
int serve_write(int channel, std::uint8_t* request, int length, const char* other_stream_message,
                const char* op_text, IserverReplySender send) {
    if (!request_holds(request, length, iserver::write_header_bytes, op_text)) return 0;
    std::int32_t stream = 0;
    get_int32(request + 1, &stream);
    const std::uint16_t count = field16(request + 5);
    if (stream != 1 && stream != 2) {
        std::fputs(other_stream_message, stdout);
        return 0;
    }
    if (iserver::write_header_bytes + count > length) {
        std::printf("iserver_transaction, %d bytes to write in a %d-byte request in %s\n", count, length, op_text);
        return 0;
    }
    // The data carries no terminator of its own, so one goes right behind it: with a count of 5
    // the text fills bytes 7 to 11 and the zero lands on byte 12. A zero inside the data ends the
    // printed text early, yet the reply still reports the full count.
    request[iserver::write_header_bytes + count] = 0;
    std::printf("%d):%s", channel, reinterpret_cast<const char*>(request + iserver::write_header_bytes));
    request[0] = 0;
    put_int16(request + 1, count);
    return send(channel, request, iserver::write_reply_bytes);
}

int serve_getenv(int channel, std::uint8_t* request, int length, const char* op_text, IserverReplySender send) {
    if (!request_holds(request, length, iserver::getenv_header_bytes, op_text)) return 0;
    const std::uint16_t name_length = field16(request + 1);
    if (iserver::getenv_header_bytes + name_length > length) {
        std::printf("iserver_transaction, getenv name of %d bytes in a %d-byte request in %s\n", name_length, length,
                    op_text);
        return 0;
    }
    // The name in the request has no terminator, and getenv needs one, hence the copy.
    const std::string name(reinterpret_cast<const char*>(request + 3), name_length);
    const char* value = std::getenv(name.c_str());
    // An unset variable is answered like an empty one: a 3-byte reply with length 0.
    const std::size_t value_length = value ? std::strlen(value) : 0;
    // At most 1021 bytes fit, since the result byte and the length field take 3 of the 1024 a
    // record can carry.
    if (value_length > static_cast<std::size_t>(iserver::max_getenv_value)) {
        std::printf("iserver_transaction, value of %s too long for a reply (%zu bytes, at most %d)\n", name.c_str(),
                    value_length, iserver::max_getenv_value);
        return 0;
    }
    request[0] = 0;
    put_int16(request + 1, static_cast<int>(value_length));
    put_struct8(request + 3, value, value_length);
    return send(channel, request, 3 + static_cast<int>(value_length));
}

}  // namespace

std::optional<int> serve_iserver_request(int channel, std::uint8_t* request, int length, const char* op_text,
                                         IserverReplySender send) {
    switch (request[0]) {
    case iserver::tag_write:
        return serve_write(channel, request, length, "ERROR : i860 attempting to fwrite\n", op_text, send);
    case iserver::tag_putblock:
        return serve_write(channel, request, length, "i860 error : attempt to fputblock to NOT stdout\n", op_text,
                           send);
    case iserver::tag_flush:
        put_struct8(request, iserver::flush_reply.data(), iserver::flush_reply.size());
        return send(channel, request, static_cast<int>(iserver::flush_reply.size()));
    case iserver::tag_getenv:
        return serve_getenv(channel, request, length, op_text, send);
    case iserver::tag_command_line: {
        const auto text = iserver::command_line_text;
        request[0] = 0;
        put_int16(request + 1, static_cast<int>(text.size()));
        put_struct8(request + 3, text.data(), text.size());
        return send(channel, request, 3 + static_cast<int>(text.size()));
    }
    case iserver::tag_id:
        put_struct8(request, iserver::id_reply.data(), iserver::id_reply.size());
        return send(channel, request, static_cast<int>(iserver::id_reply.size()));
    default:
        // No value, as opposed to 0, tells the caller that the tag was not handled; the request
        // bytes are still unchanged then.
        return std::nullopt;
    }
}

}  // namespace hyl
