/*
 * Carries messages over the link as pairs of packets: a 4-byte micropacket that announces a
 * length, then a mega packet of that length. D_putH sends such a pair and polls for input on the
 * way, so that D_serviceAck can park an early acknowledgement in ack_buffer for the next sync. The
 * reply readers share read_reply and differ by a ReplyStyle. Host-server requests may turn up
 * between packets; Iserver_action answers them in the buffer they arrived in, and the reader goes
 * on waiting. Failed header reads mostly end in fatalError, while failed payload reads return
 * early.
 */
#include "cmdif/packets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cmdif/port_io.h"
#include "lib/link/endian.h"

namespace cmdif {

std::int16_t host_source = 1;
std::int32_t command_channel = 255;
std::uint8_t ack_buffer[ack_buffer_size];
// Bytes of ack_buffer that hold the last acknowledgement; meaningful while serviced_acks is
// nonzero.
std::uint32_t ack_length = 0;
// Raised by D_serviceAck and cleared by the sync that consumes ack_buffer, so nonzero means an
// acknowledgement is waiting there.
std::int32_t serviced_acks = 0;
const char* operation_name = "NULL";
std::int32_t commands_since_sync = 0;

namespace {

// Host-server requests met while an acknowledgement is taken in are read
// here, so they never overwrite the acknowledgement.
std::uint8_t iserver_buffer[max_mega_length];

constexpr char command_line_text[] = "PC-Tessel";

using Reader = int (*)(void*, std::size_t);

std::uint32_t le32(const std::uint8_t* at) {
    std::int32_t v = 0;
    get_int32(at, &v);
    return static_cast<std::uint32_t>(v);
}

// Low byte first: 0x34, 0x12 gives 0x1234.
std::uint32_t le16(const std::uint8_t* at) { return static_cast<std::uint32_t>(at[0] | (at[1] << 8)); }

bool read_header(Reader read, sBusHeader* header) {
    std::uint8_t bytes[sbus_header_size];
    if (!read(bytes, sizeof bytes)) return false;
    *header = decode_header(bytes);
    return true;
}

// Reads a payload of `length` bytes, keeping at most `capacity` of them.
// Returns the bytes kept, or -1 when the link died.
long read_payload(Reader read, std::uint8_t* buffer, std::size_t capacity, std::size_t length) {
    // What doesn't fit is still read and dropped, or the next header read would start in the
    // middle of this payload. With length 600 and capacity 256, 256 bytes are kept, then 256 and
    // 88 are dropped.
    const std::size_t kept = std::min(length, capacity);
    if (!read(buffer, kept)) return -1;
    std::uint8_t drop[256];
    for (std::size_t left = length - kept; left > 0;) {
        const std::size_t n = std::min(left, sizeof drop);
        if (!read(drop, n)) return -1;
        left -= n;
    }
    return static_cast<long>(kept);
}

bool send_header(const sBusHeader& header) {
    std::uint8_t bytes[sbus_header_size];
    encode_header(header, bytes);
    return outRecord(bytes, sizeof bytes) != 0;
}

// How a reply reader behaves; the three readers differ only in these.
struct ReplyStyle {
    // When false, the first pass of the loop runs even if link_alive is already zero.
    bool test_link_first;
    // Applies to headers alone: micropacket payloads go through inRecord and mega payloads through
    // inBlock in all styles.
    Reader header_read;
    // When false, a host-server packet in the mega state is treated as the reply itself and must
    // match the announced length.
    bool serve_in_mega;
    // Guards the uses of huge and outrageous, so a style without limits can leave both null.
    bool size_limits;
    // Prints progress and also makes serve put a NUL after a request.
    bool trace;
    const char* no_micro_header;
    const char* not_four;
    const char* huge;
    const char* no_mega_header;
    const char* outrageous;
    const char* mismatch;
};

constexpr ReplyStyle getH_style{true,
                                inRecord,
                                true,
                                true,
                                false,
                                "No sbus header on initial micropacket in %s\n",
                                "expected sBus length of 4, got %ld in %s\n",
                                "error, huge packet %ld in %s",
                                "No sbus header on mega packet in %s\n",
                                "outrageous mega packet length %ld in %s\n",
                                "Size mismatch (%ld, %ld) in %s\n"};

constexpr ReplyStyle getAny_style{true,
                                  inRecord,
                                  false,
                                  false,
                                  false,
                                  "No sbus header on initial micropacket in %s\n",
                                  "expected sBus length of 4, got %ld is %s\n",
                                  nullptr,
                                  "No sbus header on mega packet in %s\n",
                                  nullptr,
                                  "Size mismatch (%ld, %ld) in %s\n"};

constexpr ReplyStyle buggetH_style{false,
                                   inBlock,
                                   true,
                                   true,
                                   true,
                                   "No sbus header on initial micropacket\n",
                                   "DbuggetH expected sBus length of 4, got %ld\n",
                                   "DbuggetH error, huge packet %ld",
                                   "No sbus header on mega packet\n",
                                   "outrageous mega packet length %ld\n",
                                   "Size mismatch (%ld, %ld) in sBus\n"};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
// These overloads append operation_name after the numbers; a format without a closing %s leaves it
// unused. Callers rely on them not returning, as no check follows a failed header read.
[[noreturn]] void fail(const char* format, long a) { fatalError(format, a, operation_name); }
[[noreturn]] void fail(const char* format, long a, long b) { fatalError(format, a, b, operation_name); }
[[noreturn]] void fail(const char* format) { fatalError(format, operation_name); }
#pragma GCC diagnostic pop

// D_buggetH terminates every host-server packet at its length before serving.
void serve(const ReplyStyle& style, int requester, std::uint8_t* buffer, long kept, std::size_t capacity) {
    // The NUL goes in when a byte is left for it; a request that fills the buffer stays
    // unterminated.
    if (style.trace && static_cast<std::size_t>(kept) < capacity) buffer[kept] = 0;
    Iserver_action(requester, buffer, static_cast<std::size_t>(kept), capacity);
}

// Waits in two states, first for a micropacket and then for its mega packet, serving requests on
// the way. Returns the reply's type with its payload in buffer, or 0 with the link marked dead, in
// which case length and source are left as they were. One buffer serves for the announcement, the
// requests and the reply, so its contents count only after a nonzero return.
int read_reply(const ReplyStyle& style, std::int32_t* source, std::int32_t* length, std::uint8_t* buffer,
               std::size_t capacity) {
    bool first = true;
    while (link_alive || (first && !style.test_link_first)) {
        first = false;
        // Micro state.
        sBusHeader h;
        if (!read_header(style.header_read, &h)) fail(style.no_micro_header);
        if (style.trace) std::printf("D_buggetH, micropacket length 0x%lx\n", static_cast<unsigned long>(h.length));
        if (style.trace && h.length > max_mega_length) std::printf("D_buggetH, hugee packet %ld\n", long{h.length});
        const long kept = read_payload(inRecord, buffer, capacity, h.length);
        if (kept < 0) break;
        if (h.type == type_iserver) {
            if (style.trace) {
                std::printf("D_buggetH, iserver ");
                std::fflush(stdout);
            }
            serve(style, h.source, buffer, kept, capacity);
            // The request was no part of a reply, so the wait for a micropacket starts again.
            continue;
        }
        if (h.length != 4) fail(style.not_four, long{h.length});
        // Taken out of buffer now, because the mega payload or a request will overwrite it.
        const std::uint32_t expected = le32(buffer);
        if (style.trace) std::printf("D_buggetH, real message \n");
        if (style.size_limits && expected > max_reply_length) fail(style.huge, static_cast<long>(expected));
        // Mega state.
        while (link_alive) {
            if (style.trace)
                std::printf("D_buggetH, about to extract bigl from h at 0x%lx\n",
                            static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(&h) & 0xFFFFFFFFu));
            if (!read_header(style.header_read, &h)) fail(style.no_mega_header);
            if (style.size_limits && h.length > max_mega_length) fail(style.outrageous, long{h.length});
            const long got = read_payload(inBlock, buffer, capacity, h.length);
            if (got < 0) break;
            if (h.type == type_iserver && style.serve_in_mega) {
                if (style.trace) std::printf("D_buggetH, calling iserver action on mega\n");
                serve(style, h.source, buffer, got, capacity);
                if (style.trace) std::printf("D_buggetH did it\n");
                // Stays in the mega state: the announced length still stands and its packet is
                // still to come.
                continue;
            }
            // A micropacket announcing 12 must be followed by a mega header that also says 12. The
            // check uses the header's length, not got, so a reply larger than capacity passes
            // although its tail was dropped.
            if (h.length != expected) fail(style.mismatch, static_cast<long>(expected), long{h.length});
            *length = h.length;
            // D_getH and D_buggetH pass null here because they don't report the sender.
            if (source) *source = h.source;
            return h.type;
        }
        break;
    }
    // Reached when a payload read fails or the link dies in the loop; clearing the flag makes
    // later calls that test it return at once.
    link_alive = 0;
    return 0;
}

}  // namespace

// Byte order here must mirror decode_header: length in bytes 0 and 1, then destination, source,
// type and reserved.
void encode_header(const sBusHeader& header, std::uint8_t* out) {
    put_int16(out, header.length);
    out[2] = header.destination;
    out[3] = header.source;
    out[4] = header.type;
    out[5] = header.reserved;
}

sBusHeader decode_header(const std::uint8_t* bytes) {
    // The length is unsigned: a 16-bit count read as signed would turn long
    // packets into negative lengths.
    return {static_cast<std::uint16_t>(le16(bytes)), bytes[2], bytes[3], bytes[4], bytes[5]};
}

// Besides testing for input, it leaves a note in last_link_text, which D_putH empties at its
// start; the text therefore tells whether input was seen during the last send.
int D_inputPending() {
    if (!inputReady()) return 0;
    std::snprintf(last_link_text, last_link_text_size, "input became ready in D_putH\n");
    return 1;
}

void D_putH(std::int32_t channel, std::uint32_t length, const std::uint8_t* data) {
    last_link_text[0] = '\0';
    // A dead link has nothing to service: its status port may show anything.
    if (!link_alive) return;
    // Limits a send to one service: if the poll before the micropacket found input, the poll
    // between the two packets is skipped.
    bool serviced = false;
    if (D_inputPending()) {
        D_serviceAck();
        serviced = true;
        if (!link_alive) return;
    }
    const auto dest = static_cast<std::uint8_t>(channel);
    const auto src = static_cast<std::uint8_t>(host_source);
    // The first header announces 4 bytes, the size of the micropacket, whose content is the length
    // of the real message.
    if (!send_header({4, dest, src, type_command, 0}))
        fatalError("Failed to output sbus header in %s (%d)\n", operation_name, commands_since_sync);
    std::uint8_t micro[4];
    put_int32(micro, static_cast<std::int32_t>(length));
    if (!outRecord(micro, sizeof micro))
        fatalError("Failed to output sbus micromessage in %s (%d)\n", operation_name, commands_since_sync);
    // Second chance to take input in, after the announcement and before the bulk of the data.
    if (!serviced && D_inputPending()) D_serviceAck();
    // length must fit 16 bits: the header carries it in that width, while outBlock below is given
    // the full value.
    if (!send_header({static_cast<std::uint16_t>(length), dest, src, type_command, 0}))
        fatalError("Failed to output sbus mega header in %s (%d)\n", operation_name, commands_since_sync);
    if (!outBlock(data, length))
        fatalError("Failed to output sbus mega packet in %s (%d)\n", operation_name, commands_since_sync);
}

// Takes in one host-server request, returning 0, or one acknowledgement with both its packets,
// returning 1. It also returns 1 when a payload read fails or the micropacket isn't 4 bytes long.
// It works in ack_buffer and iserver_buffer, never in the message buffer, because D_putH calls it
// while that buffer may hold the command being sent.
int D_serviceAck() {
    sBusHeader h;
    if (!read_header(inRecord, &h)) fail("No sbus header on initial micropacket in %s\n");
    if (h.type == type_iserver) {
        const long kept = read_payload(inRecord, iserver_buffer, sizeof iserver_buffer, h.length);
        if (kept >= 0) Iserver_action(h.source, iserver_buffer, static_cast<std::size_t>(kept), sizeof iserver_buffer);
        return 0;
    }
    const long kept = read_payload(inRecord, ack_buffer, ack_buffer_size, h.length);
    if (kept < 0) return 1;
    if (serviced_acks > 1) std::printf("error, serviced multiple acks in D_putH\n");
    if (h.length != 4) {
        std::printf("error, got non-4 message at start\n");
        return 1;
    }
    // Read before the mega payload replaces these bytes in ack_buffer. It serves for the warning
    // below and isn't compared with the mega header's length.
    const std::uint32_t expected = le32(ack_buffer);
    ++serviced_acks;
    if (expected > ack_buffer_size) std::printf("errr - message > 256\n");
    for (;;) {
        if (!read_header(inRecord, &h)) fail("No sbus header on megapacket in %s\n");
        // The first packet that isn't a request is taken as the acknowledgement's mega packet,
        // whatever its type.
        if (h.type != type_iserver) break;
        // The board's processes may ask for service between the two packets.
        const long got = read_payload(inRecord, iserver_buffer, sizeof iserver_buffer, h.length);
        if (got < 0) return 1;
        Iserver_action(h.source, iserver_buffer, static_cast<std::size_t>(got), sizeof iserver_buffer);
    }
    const long got = read_payload(inRecord, ack_buffer, ack_buffer_size, h.length);
    // Holds the bytes kept, so it stays within ack_buffer_size even for a longer packet; a failed
    // read makes it 0.
    ack_length = got < 0 ? 0 : static_cast<std::uint32_t>(got);
    return 1;
}

int D_getH(std::int32_t* length, std::uint8_t* buffer, std::size_t capacity) {
    return read_reply(getH_style, nullptr, length, buffer, capacity);
}

int D_getAny(std::int32_t* source, std::int32_t* length, std::uint8_t* buffer, std::size_t capacity) {
    return read_reply(getAny_style, source, length, buffer, capacity);
}

int D_buggetH(std::int32_t* length, std::uint8_t* buffer, std::size_t capacity) {
    return read_reply(buggetH_style, nullptr, length, buffer, capacity);
}

// Reads until n acknowledgements have been counted, leaving the last payload in buffer and
// returning its type. With n = 1, a 4-byte micropacket is skipped and a 12-byte packet after it is
// counted. An n of 0 reads nothing and returns 0, as does a failed payload read.
int D_getAcks(std::uint8_t* buffer, std::size_t capacity, int n) {
    int counted = 0;
    int type = 0;
    while (counted < n) {
        sBusHeader h;
        if (!read_header(inRecord, &h)) fail("No sbus header on initial micropacket in %s\n");
        const long kept = read_payload(inRecord, buffer, capacity, h.length);
        if (kept < 0) return 0;
        if (h.type == type_iserver) {
            Iserver_action(h.source, buffer, static_cast<std::size_t>(kept), capacity);
            // A request is answered in the caller's buffer and doesn't count towards n.
            continue;
        }
        if (h.length == 4) continue;  // the micropacket of an acknowledgement
        ++counted;
        type = h.type;
    }
    return type;
}

// Expects a request to be next on the link: other types are fatal, so callers should use it when
// no reply or acknowledgement is due.
void D_getRequest(std::uint8_t* buffer, std::size_t capacity) {
    sBusHeader h;
    if (!read_header(inRecord, &h)) fail("No sbus header on initial micropacket in %s\n");
    const long kept = read_payload(inRecord, buffer, capacity, h.length);
    if (kept < 0) return;
    if (h.type != type_iserver) fatalError("expected iserver message!\n");
    std::printf(" >>>>>>> i860 message >>>>>\n");
    Iserver_action(h.source, buffer, static_cast<std::size_t>(kept), capacity);
}

// Reads one bare packet, with no micropacket before it. Returns -1 and leaves the outputs alone
// when no header comes; a failed payload read still returns the type, with length 0.
int D_getBootMessage(std::int32_t* source, std::int32_t* length, std::uint8_t* buffer, std::size_t capacity) {
    sBusHeader h;
    if (!read_header(inRecord, &h)) return -1;
    const long kept = read_payload(inBlock, buffer, capacity, h.length);
    *length = kept < 0 ? 0 : static_cast<std::int32_t>(kept);
    *source = h.source;
    return h.type;
}

// A host-server reply is a single header and its payload, without an announcing micropacket. A
// failed write is not reported to the caller.
void Iserver_reply(int requester, std::size_t length, const std::uint8_t* data) {
    if (!link_alive) return;
    std::uint8_t bytes[sbus_header_size];
    encode_header({static_cast<std::uint16_t>(length), static_cast<std::uint8_t>(requester), 0, type_iserver, 0},
                  bytes);
    if (!outBlock(bytes, sizeof bytes)) return;
    outBlock(data, length);
}

// Byte 0 of the packet selects the operation. The reply is built over the request in the same
// buffer, so arguments are taken out before their bytes are overwritten, and capacity rather than
// length bounds what may be written. An empty packet gets tag -1 and ends in the default case.
void Iserver_action(int requester, std::uint8_t* packet, std::size_t length, std::size_t capacity) {
    const int tag = length > 0 ? packet[0] : -1;
    switch (tag) {
    case 13:
    case 24: {
        // Tags 13 and 24 share a layout: stream in bytes 1 to 4, count in 5 and 6, data from 7.
        // Tag 13 accepts streams 1 and 2, tag 24 just 1; a packet too short for a stream gives 0
        // and is refused.
        const std::int32_t stream = length >= 5 ? static_cast<std::int32_t>(le32(packet + 1)) : 0;
        const bool allowed = tag == 13 ? (stream == 1 || stream == 2) : stream == 1;
        if (!allowed) fatalError("Can only fputblock to stdout\n");
        trace_hook(tag == 13 ? "{%d} Iserver_action doing fwrite.\n" : "{%d} Iserver_action doing putblock.\n",
                   requester);
        // A count reaching past the packet prints what the packet holds.
        const std::size_t count = length >= 7 ? std::min<std::size_t>(le16(packet + 5), length - 7) : 0;
        std::printf("%ld ", static_cast<long>(requester));
        if (count) std::fwrite(packet + 7, 1, count, stdout);
        // The reply reports the bytes taken from the packet, low byte first: 300 becomes 44, 1.
        // The closing zero makes the reply an even 4 bytes.
        packet[0] = 0;
        packet[1] = static_cast<std::uint8_t>(count & 0xFF);
        packet[2] = static_cast<std::uint8_t>(count >> 8);
        packet[3] = 0;
        Iserver_reply(requester, 4, packet);
        return;
    }
    case 16:
        trace_hook("{%d} Iserver_action ignoring fflush.\n", requester);
        // Nothing is flushed, yet a reply is still sent for the request.
        packet[0] = 0;
        packet[1] = 1;
        packet[2] = 0;
        Iserver_reply(requester, 3, packet);
        return;
    case 32: {
        trace_hook("{%d} Iserver_action doing getenv..\n", requester);
        const std::size_t name_length = length >= 3 ? std::min<std::size_t>(le16(packet + 1), length - 3) : 0;
        // Copied into a string because the name has no NUL in the packet and getenv needs one.
        const std::string name(reinterpret_cast<const char*>(packet + 3), name_length);
        const char* value = std::getenv(name.c_str());
        // Unset: length 0. The value is cut to what the reply buffer holds.
        std::size_t value_length = value ? std::strlen(value) : 0;
        // The 4 bytes held back are the 3 before the value and a possible pad. With capacity 10
        // the value is cut to 6, the total is 9 and the pad makes 10. Capacity must be at least 4,
        // or the unsigned subtraction wraps.
        value_length = std::min({value_length, capacity - 4, std::size_t{0xFFFF}});
        packet[0] = 0;
        put_int16(packet + 1, static_cast<int>(value_length));
        if (value_length) std::memcpy(packet + 3, value, value_length);
        std::size_t total = value_length + 3;
        if (total & 1) packet[total++] = 0;  // pad to even
        Iserver_reply(requester, total, packet);
        return;
    }
    case 40:
        trace_hook("{%d} Iserver_action returning command line \"%s\".\n", requester, command_line_text);
        packet[0] = 0;
        // The 9 is the text's length without its NUL, and 12 is 3 + 9; a different text needs all
        // of these numbers changed together.
        packet[1] = 9;
        packet[2] = 0;
        std::memcpy(packet + 3, command_line_text, 9);
        Iserver_reply(requester, 12, packet);
        return;
    case 42: {
        trace_hook("{%d} Iserver_action returning iserver version 1.42.\n", requester);
        constexpr std::uint8_t id[] = {0, 14, 1, 1, 1};
        std::memcpy(packet, id, sizeof id);
        Iserver_reply(requester, sizeof id, packet);
        return;
    }
    // Unknown tags are fatal and get no reply.
    default:
        fatalError("iserver_transaction, bad vibes (%ld) in %s\n", static_cast<long>(tag), operation_name);
    }
}

// Restores the starting values. ack_buffer keeps its old bytes, which don't matter while
// serviced_acks is 0, and link_alive is left alone.
void reset_packets() {
    host_source = 1;
    command_channel = 255;
    ack_length = 0;
    serviced_acks = 0;
    operation_name = "NULL";
    commands_since_sync = 0;
}

}  // namespace cmdif
