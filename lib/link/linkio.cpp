/*
 * Moves records over the link adapter by polling its status ports, one byte at a time, or in bulk
 * through the word port. A handle starts in raw mode, and protocol_control sets the two flags that
 * send_protocol reads to choose between plain bytes, byte framing and FIFO framing. Byte framing
 * sends the length word first, FIFO framing sends it last. Incoming records are read bytewise with
 * the length word in front. The conversion and staging buffers are shared by all handles, so sends
 * must not overlap.
 */
#include "lib/link/linkio.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "lib/link/endian.h"
#include "lib/link/record_protocol.h"
#include "platform/clock.h"
#include "platform/device_provider.h"
#include "platform/exit.h"

int good_sends = 0;
std::uint32_t last_length_word = 0;

namespace {

// Conversion buffer of framed byte sends.
std::uint8_t msg_buffer[hyl::max_send_data];
// Staging of FIFO sends: action word, payload and the zero rounding to whole words.
std::uint8_t fifo_buffer[hyl::fifo_bytes(4 + hyl::max_send_data)];

platform::Port port(std::int32_t p) { return static_cast<platform::Port>(p); }

std::uint32_t ticks_since(platform::Ticks start) {
    return static_cast<std::uint32_t>(platform::clock_ticks() - start);
}

// Waits for bit 0 of a status register; false once a byte has needed another
// 40000 polls after the call's 5 seconds were used up.
bool wait_status(std::int32_t status, platform::Ticks start) {
    // The clock is read only after 40000 misses in a row, so a byte that is ready costs a single
    // status read. Time runs from the start of the whole record, yet a record slower than 5
    // seconds still completes as long as no byte uses up its polls.
    int polls = 0;
    while (!(platform::in8(port(status)) & 1)) {
        if (++polls >= hyl::poll_budget) {
            if (ticks_since(start) > static_cast<std::uint32_t>(hyl::timeout_ticks)) return false;
            polls = 0;
        }
    }
    return true;
}

[[noreturn]] void send_too_big(int size) {
    std::printf("Attempt to send %d bytes in packet, dying!!\n", size);
    platform::program_exit(666);
}

}  // namespace

namespace hyl {

std::optional<platform::Port> parse_link_base(const char* text) {
    if (!text) return std::nullopt;
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    // The prefix is skipped only when a hex digit follows it. A bare "0x" therefore parses as 0
    // and is then refused because of the leftover "x".
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && std::isxdigit(static_cast<unsigned char>(p[2]))) p += 2;
    if (!std::isxdigit(static_cast<unsigned char>(*p))) return std::nullopt;
    unsigned long value = 0;
    for (; std::isxdigit(static_cast<unsigned char>(*p)); ++p) {
        const int c = std::tolower(static_cast<unsigned char>(*p));
        value = value * 16 + static_cast<unsigned long>(c <= '9' ? c - '0' : c - 'a' + 10);
        // Checked after each digit, so a long digit string is refused before the value can
        // overflow.
        if (value > 0xFFFF) return std::nullopt;
    }
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (*p != '\0') return std::nullopt;
    // The analyse line sits at base + 17, which makes 0xFFEE the highest base accepted.
    if (value + adapter_ports - 1 > 0xFFFF) return std::nullopt;
    return static_cast<platform::Port>(value);
}

}  // namespace hyl

std::unique_ptr<LinkDevice> initDevice(platform::Port base) {
    auto device = std::make_unique<LinkDevice>();
    device->base = base;
    device->in_data = base;
    device->out_data = base + 1;
    device->in_status = base + 2;
    device->out_status = base + 3;
    device->reset_line = base + hyl::reset_line_offset;
    device->analyse_line = base + hyl::analyse_line_offset;
    platform::attach_default_device(base);
    return device;
}

std::unique_ptr<LinkDevice> initDevice(const char* text) {
    const auto base = hyl::parse_link_base(text);
    if (!base) {
        std::printf("Failed to init kzi interface device %s\n", text ? text : "(null)");
        return nullptr;
    }
    return initDevice(*base);
}

// Waits for two changes of the clock. The first may come at once, so the wait is only sure to span
// one full tick; a single change would guarantee nothing.
void resetLoop() {
    platform::Ticks last = platform::clock_ticks();
    int changes = 0;
    while (changes < 2) {
        const platform::Ticks now = platform::clock_ticks();
        if (now != last) {
            ++changes;
            last = now;
        }
    }
}

// Drives reset low, high and low again, with a wait before and after the rising edge so that each
// level lasts at least a tick. Both status registers are cleared while reset is still asserted.
// The handle's framing flags are not touched.
void reset(LinkDevice* device) {
    platform::out8(port(device->analyse_line), 0);
    platform::out8(port(device->reset_line), 0);
    resetLoop();
    platform::out8(port(device->reset_line), 1);
    resetLoop();
    platform::out8(port(device->in_status), 0);
    platform::out8(port(device->out_status), 0);
    platform::out8(port(device->reset_line), 0);
}

int inputReady(LinkDevice* device) { return platform::in8(port(device->in_status)) & 1; }

void linkio_error(const char* message) { std::fputs(message, stdout); }

// One start time covers the whole record. After a timeout the bytes already written stay sent, so
// the receiver is left in the middle of a record.
int outRecord(LinkDevice* device, const void* data, std::size_t count) {
    if (count == 0) return 1;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const platform::Ticks start = platform::clock_ticks();
    for (std::size_t i = 0; i < count; ++i) {
        if (!wait_status(device->out_status, start)) {
            linkio_error("timeout in outRecord\n");
            return 0;
        }
        platform::out8(port(device->out_data), bytes[i]);
    }
    return 1;
}

// On a timeout the buffer holds the bytes that arrived before it, and the return value does not
// tell how many.
int inRecord(LinkDevice* device, void* buffer, std::size_t count) {
    if (count == 0) return 1;
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    const platform::Ticks start = platform::clock_ticks();
    for (std::size_t i = 0; i < count; ++i) {
        if (!wait_status(device->in_status, start)) {
            linkio_error("timeout in inRecord\n");
            return 0;
        }
        bytes[i] = platform::in8(port(device->in_data));
    }
    return 1;
}

int outint32(LinkDevice* device, std::uint32_t value) {
    std::uint8_t bytes[4];
    put_int32(bytes, static_cast<std::int32_t>(value));
    return outRecord(device, bytes, sizeof bytes);
}

// Pairs bytes low byte first whatever the host's order, and writes them in runs of up to 256
// words: 1028 bytes go out as 256, 256 and 2 words. No status is polled, and an odd last byte
// would be dropped, so callers pass an even count.
void do_outsw(LinkDevice* device, const void* data, std::size_t bytes) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::uint16_t words[256];
    std::size_t total = bytes / 2;
    while (total > 0) {
        const std::size_t n = total < 256 ? total : 256;
        for (std::size_t i = 0; i < n; ++i) words[i] = static_cast<std::uint16_t>(p[2 * i] | (p[2 * i + 1] << 8));
        platform::out16s(hyl::word_port(device->base), words, n);
        p += 2 * n;
        total -= n;
    }
}

std::unique_ptr<LinkProtocol> protocol_init(const char* text) {
    auto device = initDevice(text);
    if (!device) return nullptr;
    auto handle = std::make_unique<LinkProtocol>();
    handle->device = std::move(device);
    endian_ness();
    return handle;
}

// Only the input test gives a meaningful result; the other modes return 1, and an unknown mode
// changes nothing.
int protocol_control(LinkProtocol* handle, int mode) {
    switch (mode) {
    case hyl::link_reset:
        reset(handle->device.get());
        return 1;
    case hyl::link_framed_byte:
        handle->fifo = 0;
        handle->framed = 1;
        return 1;
    case hyl::link_framed_fifo:
        handle->fifo = 1;
        handle->framed = 1;
        return 1;
    case hyl::link_raw:
        handle->fifo = 0;
        handle->framed = 0;
        return 1;
    case hyl::link_input_test:
        return inputReady(handle->device.get());
    default:
        return 1;
    }
}

int send_protocol(LinkProtocol* handle, int channel, const void* data, int action, int size, int raw, int noconv) {
    LinkDevice* device = handle->device.get();
    // Raw mode sends just the bytes: channel, action and noconv are ignored, and the 1024-byte
    // limit does not apply.
    if (!handle->framed) return outRecord(device, data, size > 0 ? static_cast<std::size_t>(size) : 0);
    if (handle->fifo) return send_FIFO_protocol(device, channel, data, action, size, raw, noconv);
    if (size > hyl::max_send_data) send_too_big(size);
    if (size < 0) size = 0;

    // The action tag counts towards a data record's length: 8 data bytes give 0x00FF000C. A 5-byte
    // reply on channel 3 gives 0x80030006, its size rounded up to even.
    const std::uint32_t length_word =
        raw ? hyl::iserver_length_word(channel, size, false) : hyl::data_length_word(size, false);
    std::uint8_t word[4];
    put_int32(word, static_cast<std::int32_t>(length_word));
    if (!outRecord(device, word, 4)) {
        std::printf("send_protocol failed to squirt length word, good_sends=%d\n", good_sends);
        return 0;
    }
    if (!raw) {
        put_int32(word, action);
        if (!outRecord(device, word, 4)) {
            std::printf("send_protocol failed to squirt action tag, good_sends=%d\n", good_sends);
            return 0;
        }
    }
    const void* payload = data;
    // Converts into the shared buffer so that the caller's data stays as it was; the size check
    // above keeps the copy within its 1024 bytes.
    if (!noconv) {
        put_struct32(msg_buffer, data, static_cast<std::size_t>(size));
        payload = msg_buffer;
    }
    bool sent = outRecord(device, payload, static_cast<std::size_t>(size)) != 0;
    // An odd host-server reply is padded to even with a zero byte.
    if (sent && raw && (size & 1)) {
        // The length word already announced the even size, so without this byte the receiver would
        // take the next record's first byte as data.
        const std::uint8_t pad = 0;
        sent = outRecord(device, &pad, 1) != 0;
    }
    if (!sent) {
        std::printf("send_protocol failed to squirt data, good_sends=%d\n", good_sends);
        return 0;
    }
    if (!raw) ++good_sends;
    return 1;
}

// Stages the record in memory, pushes it through the word port, then sends the length word
// bytewise. Only that last step can report a failure, and good_sends is not counted here.
int send_FIFO_protocol(LinkDevice* device, int channel, const void* data, int action, int size, int raw,
                       int noconv) {
    if (size > hyl::max_send_data) send_too_big(size);
    if (size < 0) size = 0;
    const std::uint32_t length_word =
        raw ? hyl::iserver_length_word(channel, size, true) : hyl::data_length_word(size, true);

    // Everything before the length word goes through the word port in whole
    // 32-bit words; the staging buffer has room for the action word and a full
    // payload, and what rounds the record up is zero.
    std::uint8_t* cursor = fifo_buffer;
    if (!raw) cursor = put_int32(cursor, action);
    if (noconv)
        cursor = put_struct8(cursor, data, static_cast<std::size_t>(size));
    else
        cursor = put_struct32(cursor, data, static_cast<std::size_t>(size));
    // With noconv, 5 data bytes behind an action tag stage 9 bytes, which go out as 12 with three
    // zeros, while the length word still says 9.
    const auto staged = static_cast<std::size_t>(cursor - fifo_buffer);
    const auto rounded = static_cast<std::size_t>(hyl::fifo_bytes(static_cast<int>(staged)));
    std::memset(cursor, 0, rounded - staged);
    do_outsw(device, fifo_buffer, rounded);
    return outint32(device, length_word);
}

int receive_protocol(LinkProtocol* handle, int* channel, std::uint8_t* buffer, std::size_t capacity, int* size,
                     int* raw) {
    LinkDevice* device = handle->device.get();
    std::uint8_t word[4];
    if (!inRecord(device, word, 4)) {
        std::printf("Protocol error : length word not received\n");
        return 0;
    }
    std::int32_t value = 0;
    get_int32(word, &value);
    last_length_word = static_cast<std::uint32_t>(value);
    const hyl::LengthWord lw = hyl::decode_length_word(last_length_word);
    *channel = lw.channel;
    *raw = lw.raw ? 1 : 0;
    // Refused before any payload is read, so nothing is written past the buffer; the payload bytes
    // are left waiting on the link. Channel and raw flag are already set by then, but the size is
    // set only on success.
    if (lw.length > hyl::max_receive_payload || static_cast<std::size_t>(lw.length) > capacity) {
        std::printf("Protocol error : length %d too big, length_word 0x%x\n", lw.length, last_length_word);
        return 0;
    }
    if (!inRecord(device, buffer, static_cast<std::size_t>(lw.length))) {
        std::printf("Protocol error : %d bytes not completed (is=%d)\n", lw.length, *raw);
        return 0;
    }
    // Data records are converted in place, word by word; host-server requests mix bytes with
    // unaligned fields and stay as they came.
    if (!lw.raw) put_struct32(buffer, buffer, static_cast<std::size_t>(lw.length));
    *size = lw.length;
    return 1;
}
