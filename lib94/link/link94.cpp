/*
 * Frames outgoing records with a length word and sorts incoming ones into three kinds: host-server
 * requests are served on the spot, draw acknowledgements are kept in ack_buffer, and other data
 * records go to the caller. hyl_transmit first drains waiting input through handle_iserver_stuff,
 * which can park one data record in iserver_buffer with its length in link_state.held_length.
 * hyperloom_receive and frame_ack take that parked record before they read the port, so arrival
 * order is kept. Nearly everything shares link_state and the static buffers, so calls must not
 * overlap. The device is opened on first use if initPorts has not been called.
 */
#include "lib94/link/link94.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "lib/link/endian.h"
#include "lib/link/iserver_replies.h"
#include "lib/link/linkio.h"
#include "lib/link/record_protocol.h"
#include "lib94/nodes/edition.h"
#include "lib94/nodes/library_state.h"
#include "platform/port_bus.h"

namespace gex94 {

LinkState link_state;
// Serves both as the work buffer for host-server requests met before a send and as the store for
// the held record. While held_length is not 0 its contents must not be overwritten.
std::uint8_t iserver_buffer[receive_buffer_bytes];
std::uint8_t ack_buffer[ack_kept_bytes];
char last_operation[256];

namespace {

constexpr int ack_action = 9;

std::unique_ptr<LinkDevice> ports;
std::uint8_t receive_buffer[receive_buffer_bytes];
// Staging of outgoing records: action tag, data and the rounding to whole words.
std::uint8_t send_buffer[4 + max_send_bytes + 4];

// Decides how failures end: when true they stop the program, otherwise the functions print a
// message and return 0 to their caller.
bool later_session() { return current_edition() == Edition::L; }

[[noreturn]] void fatal(const char* message) {
    std::fputs(message, stdout);
    gex_fatal_exit(666);
}

[[noreturn]] void too_big(int size) {
    std::printf("Attempt to send %d bytes in packet, dying!!\n", size);
    gex_fatal_exit(666);
}

// Goes through getXputer only when no device exists yet, so a base given earlier to initPorts
// stays in force.
LinkDevice* device() {
    if (!ports) initPorts(getXputer());
    return ports.get();
}

// Passed to serve_iserver_request as its way to send. With raw set, send_protocol does not drain
// the input first, which would re-enter handle_iserver_stuff from inside its own transaction.
int reply(int channel, const std::uint8_t* bytes, int size) { return send_protocol(channel, bytes, size, 1, 0); }

// Takes the held record, if any, into `size` (its payload stays in iserver_buffer).
bool take_held(int* size) {
    if (link_state.held_length == 0) return false;
    *size = link_state.held_length;
    // This frees iserver_buffer for the next incoming record, so the caller has to finish with the
    // payload before it sends anything.
    link_state.held_length = 0;
    return true;
}

// Callers pass the bytes after the action tag and have already checked the minimum length, so size
// is at least 4. Clearing first means a short acknowledgement is followed by zeros, not by remains
// of the previous one.
void keep_ack(const std::uint8_t* payload, int size) {
    std::memset(ack_buffer, 0, sizeof ack_buffer);
    std::memcpy(ack_buffer, payload, static_cast<std::size_t>(std::min(size, ack_kept_bytes)));
    link_state.ack = 1;
    ++link_state.frame_acks;
}

std::uint32_t word_at(const std::uint8_t* p) {
    std::int32_t word = 0;
    get_int32(p, &word);
    return static_cast<std::uint32_t>(word);
}

}  // namespace

void set_last_operation(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(last_operation, sizeof last_operation, format, args);
    va_end(args);
}

// ---- Ports ----------------------------------------------------------------------

void initPorts(int base) { ports = ::initDevice(static_cast<platform::Port>(base)); }
int port_base() { return device()->base; }
void reset() { ::reset(device()); }
void resetLoop() { ::resetLoop(); }
int outRecord(const void* data, std::size_t count) { return ::outRecord(device(), data, count); }
int inRecord(void* buffer, std::size_t count) { return ::inRecord(device(), buffer, count); }
int inputReady() { return ::inputReady(device()); }

int outputOrFail(std::uint8_t byte) {
    LinkDevice* d = device();
    // The byte is written first and the status polled afterwards, so 1 means the port is ready for
    // another byte. Nothing here checks for room before the write.
    platform::out8(static_cast<platform::Port>(d->out_data), byte);
    for (int i = 0; i < fail_polls; ++i)
        if (platform::in8(static_cast<platform::Port>(d->out_status)) & 1) return 1;
    std::printf("Fail in outputOrFail\n");
    return 0;
}

// The target byte is written only on success; after fail_polls tries without input it keeps its
// old value.
int inputOrFail(std::uint8_t* byte) {
    LinkDevice* d = device();
    for (int i = 0; i < fail_polls; ++i)
        if (platform::in8(static_cast<platform::Port>(d->in_status)) & 1) {
            *byte = platform::in8(static_cast<platform::Port>(d->in_data));
            return 1;
        }
    ::linkio_error("Fail in inputOrFail\n");
    return 0;
}

int getXputer() {
    const char* text = std::getenv("TRANSPUTER");
    unsigned base = 0;
    // The %x conversion accepts the number with or without a leading 0x and ignores text after the
    // digits.
    if (!text || std::sscanf(text, "%x", &base) != 1) return 0x150;
    return static_cast<int>(base);
}

int do_outsw(std::uint32_t length_word, int base, const void* data, std::size_t bytes) {
    // The words are taken from a copy, so rounding up never reads past the
    // caller's data.
    static std::uint8_t staged[hyl::fifo_bytes(4 + max_send_bytes)];
    const std::size_t rounded = static_cast<std::size_t>(hyl::fifo_bytes(static_cast<int>(bytes)));
    // This must come before the copy, since staged and words have a fixed size that just holds the
    // largest record and its tag.
    if (rounded > sizeof staged) too_big(static_cast<int>(bytes));
    if (bytes > 0) std::memcpy(staged, data, bytes);
    std::memset(staged + bytes, 0, rounded - bytes);
    std::uint16_t words[sizeof staged / 2];
    // Pairs are joined low byte first, so bytes 12 34 become the word 0x3412 whatever the host's
    // own byte order.
    for (std::size_t i = 0; i < rounded / 2; ++i)
        words[i] = static_cast<std::uint16_t>(staged[2 * i] | (staged[2 * i + 1] << 8));
    platform::out16s(hyl::word_port(base), words, rounded / 2);
    // Zero can serve as the mark for data without a length word because the length words built in
    // this code always have bits set above the size.
    if (length_word == 0) return 1;
    const int polls = later_session() ? outsw_polls_l : outsw_polls;
    LinkDevice* d = device();
    // The length word follows the data, low byte first: 0x00FF0010 would go out as 10, 00, FF, 00.
    // Each byte has its own full count of polls.
    for (int i = 0; i < 4; ++i) {
        int n = 0;
        while (!(platform::in8(static_cast<platform::Port>(d->out_status)) & 1))
            if (++n >= polls) return 0;
        platform::out8(static_cast<platform::Port>(d->out_data), static_cast<std::uint8_t>(length_word >> (8 * i)));
    }
    return 1;
}

// ---- Records ----------------------------------------------------------------------

int receive_protocol(int* channel, std::uint8_t* buffer, std::size_t capacity, int* size, int* raw) {
    std::uint8_t word[4];
    if (!inRecord(word, 4)) {
        std::printf("protocol error, length word not received\n");
        return 0;
    }
    // Stored before any check so that later error messages can show the word as it arrived.
    link_state.last_length_word = word_at(word);
    const hyl::LengthWord lw = hyl::decode_length_word(link_state.last_length_word);
    *channel = lw.channel;
    *raw = lw.raw ? 1 : 0;
    // Both limits are checked before any payload is read, so an oversized record cannot overrun
    // the buffer. Its payload is then still unread, and the link no longer stands at the start of
    // a record.
    if (lw.length > max_receive_bytes || static_cast<std::size_t>(lw.length) > capacity) {
        std::printf("protocol error, length %d too big\n", lw.length);
        return 0;
    }
    if (!inRecord(buffer, static_cast<std::size_t>(lw.length))) {
        std::printf("protocol error, %d bytes not completed (is=%d)\n", lw.length, *raw);
        return 0;
    }
    *size = lw.length;
    return 1;
}

int send_FIFO_protocol(int channel, const void* data, int size, int raw) {
    if (size > max_send_bytes) too_big(size);
    if (size < 0) size = 0;
    const std::uint32_t length_word = raw ? hyl::iserver_length_word(channel, size, false)
                                          : (static_cast<std::uint32_t>(size) & hyl::length_mask) | 0x00FF0000u;
    // do_outsw pads to whole words with zeros from its own copy, which covers
    // a reply's rounding to even; the data record that hyl_transmit has
    // staged in send_buffer must survive a reply sent meanwhile.
    return do_outsw(length_word | hyl::fifo_bit, port_base(), data, static_cast<std::size_t>(size));
}

int send_protocol(int channel, const void* data, int size, int raw, int serve) {
    if (size > max_send_bytes) too_big(size);
    if (size < 0) size = 0;
    // The word port path leaves before the input is drained, so `serve` has no effect there.
    if (link_state.word_port) return send_FIFO_protocol(channel, data, size, raw);
    // Host-server requests already waiting are answered before a data record goes out; a data
    // record found on the way is held for the next receive.
    if (serve && !raw) handle_iserver_stuff();
    const std::uint32_t length_word = raw ? hyl::iserver_length_word(channel, size, false)
                                          : (static_cast<std::uint32_t>(size) & hyl::length_mask) | 0x00FF0000u;
    std::uint8_t word[4];
    put_int32(word, static_cast<std::int32_t>(length_word));
    if (!outRecord(word, 4) || !outRecord(data, static_cast<std::size_t>(size))) return 0;
    // An odd reply is padded with a zero byte of its own, not read past the data.
    if (raw && (size & 1)) {
        const std::uint8_t pad = 0;
        if (!outRecord(&pad, 1)) return 0;
    }
    // Replies to the host server are left out of this count.
    if (!raw) ++link_state.good_sends;
    return 1;
}

int hyl_transmit(int action, const void* data, int size, int convert) {
    if (size < 0) size = 0;
    // The tag takes 4 of the 1024 bytes, so a request can carry at most 1020 bytes of data.
    if (size + 4 > max_send_bytes) too_big(size + 4);
    // Only one draw may be outstanding. An earlier one that is still open is waited for here, and
    // the flag is then cleared for the draw about to be sent.
    if (action == ack_action) {
        if (!link_state.ack) frame_ack();
        link_state.ack = 0;
    }
    ++link_state.sends;
    // Every request is built field by field in wire order, so `convert` has
    // nothing left to reorder.
    (void)convert;
    put_int32(send_buffer, action);
    if (size > 0) std::memcpy(send_buffer + 4, data, static_cast<std::size_t>(size));
    // The record is already staged at this point. Replies sent from here use their own storage, so
    // send_buffer is still intact afterwards.
    handle_iserver_stuff();
    if (link_state.word_port) {
        // Edition L: the action tag alone, then the data with the length word.
        const std::uint32_t length_word =
            ((static_cast<std::uint32_t>(size + 4) & hyl::length_mask) | 0x00FF0000u) | hyl::fifo_bit;
        // The zero length word makes this write the tag alone. The second call adds the data and
        // then one length word covering both, so 16 data bytes are announced as 20. The tag is a
        // whole word, so no padding falls between the two parts.
        if (!do_outsw(0, port_base(), send_buffer, 4))
            fatal("ERROR : rapid transit outsw failed during hyl_transmit\n");
        if (!do_outsw(length_word, port_base(), send_buffer + 4, static_cast<std::size_t>(size)))
            fatal("ERROR : rapid transit outsw failed during hyl_transmit\n");
        return 1;
    }
    // In byte form the length word goes first and also counts the tag: the 72-byte matrix block is
    // announced as 76.
    std::uint8_t word[4];
    put_int32(word, static_cast<std::int32_t>((static_cast<std::uint32_t>(size + 4) & hyl::length_mask) | 0x00FF0000u));
    const int sent = outRecord(word, 4) && outRecord(send_buffer, static_cast<std::size_t>(size + 4));
    if (sent) ++link_state.good_sends;
    if (!sent && later_session()) fatal("ERROR : outRecord failed during hyl_transmit\n");
    return sent;
}

// Loops until a data record other than an acknowledgement arrives, serving host-server requests in
// between. The action and size are set only on success.
int hyperloom_receive(int* action, void* dest, std::size_t capacity, int* size) {
    for (;;) {
        int channel = 0, length = 0, raw = 0;
        const std::uint8_t* payload = iserver_buffer;
        // A held record arrived before anything still in the port, so it has to be taken first.
        const bool held = take_held(&length);
        if (!held) {
            if (!receive_protocol(&channel, receive_buffer, max_receive_bytes, &length, &raw)) {
                if (later_session()) fatal("ERROR : hyperloom_receive timed out\n");
                return 0;
            }
            payload = receive_buffer;
            if (raw) {
                if (!iserver_transaction(channel, receive_buffer, length)) {
                    if (later_session()) fatal("ERROR : hyperloom_receive failed during iserver processing\n");
                    return 0;
                }
                continue;
            }
        }
        // A shorter record has no room for a tag and one word. For a held record last_length_word
        // is still its own, because reading stopped when it was held.
        if (length < min_board_record) {
            if (later_session()) {
                std::printf("ERROR : hyperloom received cntl word 0x%x, only %d bytes\n", link_state.last_length_word,
                            length);
                gex_fatal_exit(666);
            }
            std::printf("Huh, at least 8 bytes expected - cntl word=0x%x\n", link_state.last_length_word);
            return 0;
        }
        // Acknowledgements met here are counted too, while records read by frame_ack are not.
        ++link_state.receives;
        const int code = static_cast<int>(word_at(payload));
        if (code == ack_action) {
            // Every acknowledgement is kept, wherever it was met.
            keep_ack(payload + 4, length - 4);
            std::printf("draw scene ack found in receive\n");
            continue;
        }
        *action = code;
        *size = length - 4;
        // The copy stops at capacity, but size reports everything that came: a 20-byte record read
        // with capacity 4 copies 4 bytes and reports 16. Callers must compare the two before using
        // dest.
        std::memcpy(dest, payload + 4, std::min(capacity, static_cast<std::size_t>(length - 4)));
        return 1;
    }
}

// Works like hyperloom_receive but accepts nothing except an acknowledgement. Any other data
// record is used up and counts as an error, so replies still due must be collected before a wait
// or a second draw.
int frame_ack() {
    for (;;) {
        int channel = 0, length = 0, raw = 0;
        const std::uint8_t* payload = iserver_buffer;
        const bool held = take_held(&length);
        if (!held) {
            if (!receive_protocol(&channel, receive_buffer, max_receive_bytes, &length, &raw)) {
                if (later_session()) {
                    std::printf("ERROR : receive_protocol failed during frame_ack\n");
                    std::printf("Total frame acks %d total hyl_sends %d total hyl_recvs %d\n", link_state.frame_acks,
                                link_state.sends, link_state.receives);
                    gex_fatal_exit(666);
                }
                return 0;
            }
            payload = receive_buffer;
            if (raw) {
                if (!iserver_transaction(channel, receive_buffer, length)) {
                    if (later_session()) fatal("ERROR : frame_ack failed during iserver processing\n");
                    return 0;
                }
                continue;
            }
        }
        if (length < min_board_record) {
            if (later_session()) {
                std::printf("ERROR : received cntl word 0x%x, only %d bytes during frame_ack\n",
                            link_state.last_length_word, length);
                gex_fatal_exit(666);
            }
            std::printf("Huh, at least 8 bytes expected - cntl word=0x%x\n", link_state.last_length_word);
            return 0;
        }
        const int code = static_cast<int>(word_at(payload));
        if (code == ack_action) {
            // The tag is stripped, and keep_ack sets link_state.ack, which is what later waits and
            // draws look at.
            keep_ack(payload + 4, length - 4);
            return 1;
        }
        if (later_session()) {
            std::printf(held ? "ERROR : unexpected input 0x%x during frame ack\n"
                             : "ERROR : Unexpected input 0x%x during frame ack\n",
                        code);
            gex_fatal_exit(666);
        }
        std::printf("Unexpected hyl_net input 0x%x during frame ack\n", code);
        return 0;
    }
}

void handle_iserver_stuff() {
    // Stops when a record is held because the buffer has room for one only. Further input stays in
    // the port until that record has been taken.
    while (link_state.held_length == 0 && inputReady()) {
        int channel = 0, length = 0, raw = 0;
        if (!receive_protocol(&channel, iserver_buffer, max_receive_bytes, &length, &raw)) {
            if (later_session()) fatal("ERROR : receive protocol fail during iserver handling\n");
            ::linkio_error("ERROR : receive protocol fail during iserver handling\n");
            return;
        }
        if (!raw) {
            // A record too short to carry an action is reported when taken.
            link_state.held_length = length > 0 ? length : 1;
            if (length == 0) iserver_buffer[0] = 0;
            std::fputs(later_session() ? "real stuff in iserver\n" : "handle_iserver_stuff found REAL DATA packet\n",
                       stdout);
            return;
        }
        if (!iserver_transaction(channel, iserver_buffer, length)) {
            if (later_session()) fatal("ERROR : iserver transaction failed to transmit response\n");
            ::linkio_error("ERROR : iserver transaction failure during transmit\n");
            return;
        }
    }
}

int iserver_transaction(int channel, std::uint8_t* request, int length) {
    ++link_state.isactions;
    // The tag is the first byte of the request, so an empty one has to be refused before it is
    // read.
    if (length < 1) {
        std::printf("iserver_transaction, request of %d bytes in %s\n", length, last_operation);
        return 0;
    }
    link_state.isaction = request[0];
    // In edition L an exit request from the board ends the program; in the others it is passed on
    // like any other tag.
    if (link_state.isaction == hyl::iserver::tag_exit && later_session()) fatal("i860 has unexpectedly exited\n");
    // An empty result means the tag was not recognised and leads to the message below; otherwise
    // the served request's own result is returned, which may also be 0.
    if (const auto served = hyl::serve_iserver_request(channel, request, length, last_operation, reply))
        return *served;
    std::printf("iserver_transaction, unexpected tag (%d) in %s\n", link_state.isaction, last_operation);
    return 0;
}

// Looks at the held record as well as the port, because a send may already have moved the awaited
// record out of the port.
int draw_complete_poll() { return link_state.held_length != 0 || inputReady() ? 1 : 0; }

// Splits bulk data into records that all carry the same action: 1200 bytes go as 508, 508 and 184.
// A failure stops the loop with the earlier pieces already sent, and a size of 0 or less sends
// nothing and returns 1.
int hyperloom_packetize(int action, const void* data, int bytes, int convert) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (bytes > 0) {
        const int n = std::min(bytes, packet_bytes);
        if (!hyl_transmit(action, p, n, convert)) return 0;
        p += n;
        bytes -= n;
    }
    return 1;
}

void reset_link() {
    // This sets ack back to 1, so the first draw waits for nothing, drops any held record and
    // returns sending to the byte form. The opened device is left as it is.
    link_state = LinkState{};
    std::memset(ack_buffer, 0, sizeof ack_buffer);
}

}  // namespace gex94
