/*
 * Turns calls into command messages, built in one shared message buffer and sent with D_putH, and
 * reads replies back into that same buffer. A render leaves acks_outstanding set; QOBsync later
 * takes the acknowledgement in, from ack_buffer when D_putH already met it or else from the link,
 * before it reads a reply. Because QOBsync overwrites the buffer, a command is counted first, then
 * built, then sent, and reply words must be picked up before the next command.
 */
#include "cmdif/messages.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "cmdif/boot.h"
#include "cmdif/packets.h"
#include "cmdif/port_io.h"
#include "lib/link/endian.h"

namespace cmdif {

std::int32_t acks_outstanding = 0;
std::int32_t acks_per_render = 1;
std::uint32_t ack_word = 0;
std::uint16_t ack_word_low = 0;
std::uint16_t ack_word_high = 0;
std::int32_t last_result = 0;
std::int32_t reply_length = 0;

namespace {

std::uint8_t* buffer() { return message_buffer.get(); }

void send_message(std::size_t bytes) { D_putH(command_channel, static_cast<std::uint32_t>(bytes), buffer()); }

// Does no bounds check: the caller must have room for the code and the words, 4 bytes apiece,
// which is also the size returned.
std::size_t put_words(std::uint8_t* at, std::int32_t code, std::initializer_list<Word> words) {
    std::uint8_t* p = put_int32(at, code);
    for (Word w : words) p = put_int32(p, static_cast<std::int32_t>(w.bits));
    return static_cast<std::size_t>(p - at);
}

// Clamped because D_getH reports the packet's full length even when it kept fewer bytes than that.
std::size_t reply_bytes() {
    return static_cast<std::size_t>(std::clamp<std::int32_t>(reply_length, 0, message_buffer_size));
}

}  // namespace

Word::Word(float v) : bits(std::bit_cast<std::uint32_t>(v)) {}

bool message_fits(std::size_t bytes) {
    if (bytes <= message_buffer_size) return true;
    printError("Command of %zu bytes is too long for a message in %s\n", bytes, operation_name);
    return false;
}

std::int32_t reply_word(std::size_t i) {
    if (!buffer() || reply_bytes() < 4 * (i + 1)) return 0;
    std::int32_t v = 0;
    get_int32(buffer() + 4 * i, &v);
    return v;
}

float reply_float(std::size_t i) { return std::bit_cast<float>(reply_word(i)); }

void QOBcountCommand() {
    ++commands_since_sync;
    // If no waiting command syncs sooner, 89 commands follow a render freely and the 90th takes
    // the acknowledgement in before it is sent.
    if (acks_outstanding && commands_since_sync == forced_sync_count) QOBsync(0);
}

std::int32_t QOBcmd1(std::int32_t code, std::int32_t word, int wait) {
    if (!link_alive) return 0;
    return QOBcmdWords(code, {word}, wait);
}

std::int32_t QOBcmd2(std::int32_t code, std::int32_t word1, std::int32_t word2, int wait) {
    if (!link_alive) return 0;
    const std::int32_t result = QOBcmdWords(code, {word1, word2}, wait);
    // Without a wait there is no result, so the first word is handed back.
    return wait ? result : word1;
}

std::int32_t QOBcmdWords(std::int32_t code, std::initializer_list<Word> words, int wait) {
    if (!link_alive) return 0;
    if (!message_fits(4 * (words.size() + 1))) return 0;
    // Must come before put_words: the sync it may force reads into the buffer the command is built
    // in.
    QOBcountCommand();
    send_message(put_words(buffer(), code, words));
    if (!wait) return 0;
    QOBsync(1);
    // The result is word 1, so a reply under 8 bytes yields 0.
    last_result = reply_word(1);
    return last_result;
}

void QOBcmdUncounted(std::int32_t code, std::initializer_list<Word> words, const std::uint8_t* tail,
                     std::size_t tail_bytes) {
    if (!link_alive) return;
    const std::size_t head = 4 * (words.size() + 1);
    if (!message_fits(head + tail_bytes)) return;
    put_words(buffer(), code, words);
    if (tail_bytes) std::memcpy(buffer() + head, tail, tail_bytes);
    send_message(head + tail_bytes);
}

std::int32_t QOBcmdString(std::int32_t code, const char* text) {
    if (!link_alive) return 0;
    const std::size_t length = std::strlen(text);
    // 4 bytes of code, the text and its NUL: "abc" makes an 8-byte message.
    if (!message_fits(length + 5)) return 0;
    QOBcountCommand();
    put_int32(buffer(), code);
    std::memcpy(buffer() + 4, text, length + 1);
    send_message(length + 5);
    QOBsync(1);
    return reply_word(0);
}

void QOBcmdData(std::int32_t code, std::int32_t word, const std::uint8_t* record, std::size_t n) {
    if (!message_fits(n + 8)) return;
    QOBcountCommand();
    put_int32(put_int32(buffer(), code), word);
    if (n) std::memcpy(buffer() + 8, record, n);
    send_message(n + 8);
}

void QOBcmdRead(std::int32_t code, std::int32_t id, std::uint8_t* record, std::size_t n) {
    QOBcountCommand();
    send_message(put_words(buffer(), code, {id}));
    QOBsync(1);
    const std::size_t got = std::min(n, reply_bytes());
    if (got) std::memcpy(record, buffer(), got);
}

int QOBsync(int wait_reply) {
    if (!link_alive) return 0;
    if (acks_outstanding) {
        // Set when D_putH took the acknowledgement in early; reading the link here would wait for
        // one that has already come.
        if (serviced_acks) {
            serviced_acks = 0;
            const std::size_t n = std::min<std::size_t>(ack_length, ack_buffer_size);
            std::memcpy(buffer(), ack_buffer, n);
            reply_length = static_cast<std::int32_t>(n);
        } else {
            D_getAcks(buffer(), message_buffer_size, acks_outstanding);
            // D_getAcks gives no length, so the whole buffer counts as reply and word 1 can be
            // read.
            reply_length = message_buffer_size;
        }
        ack_word = static_cast<std::uint32_t>(reply_word(1));
        acks_outstanding = 0;
        commands_since_sync = 0;
    }
    if (!wait_reply) return 0;
    std::int32_t length = 0;
    const int type = D_getH(&length, buffer(), message_buffer_size);
    reply_length = type ? length : 0;
    commands_since_sync = 0;
    return reply_length;
}

void QOBrenderScene() {
    if (!link_alive) return;
    operation_name = "ack in QOBrenderScene";
    QOBsync(0);
    operation_name = "QOBrenderScene";
    ack_word_low = static_cast<std::uint16_t>(ack_word & 0xFFFF);
    // An ack_word of 0x00120034 splits into low 0x0034 and high 0x0012.
    ack_word_high = static_cast<std::uint16_t>(ack_word >> 16);
    QOBcmd1(19, 0, 0);
    // QOBcmd1 has counted the render itself; the count restarts so that it covers what follows,
    // and the acknowledgement is marked as owed after the send.
    commands_since_sync = 0;
    acks_outstanding = acks_per_render;
}

int QOBready() {
    if (!link_alive) return 0;
    // Nothing owed, or an acknowledgement already held in ack_buffer, means the next sync need not
    // wait for the link.
    if (!acks_outstanding || serviced_acks) return 1;
    return inputReady();
}

void QOBserviceRequests() {
    while (link_alive && inputReady()) D_getRequest(buffer(), message_buffer_size);
}

std::int32_t QOBinit(std::int32_t w0, std::int32_t w1, std::int32_t w2, std::int32_t w3, std::int32_t w4,
                     std::int32_t w5, std::int32_t w6, std::int32_t w7, std::int32_t w8, std::int32_t w9) {
    if (!link_alive) return w0;
    operation_name = "QOBinit";
    QOBcmdWords(26, {w0, w1, w2, w3, w4, w5, w6, w7, w8, w9}, 1);
    return reply_length;
}

int QOBversion(char* out) {
    if (out) {
        std::memcpy(out, version_text, sizeof version_text);
        // sizeof already counts the NUL, so out needs room for 19 bytes.
        out[sizeof version_text] = '\0';
    }
    return version_number;
}

std::int32_t QOBreadText(char* out, std::size_t capacity) {
    if (!link_alive) return 0;
    operation_name = "QOBreadText";
    const std::int32_t result = QOBcmd1(60, 0, 1);
    if (out && capacity > 0) {
        // The text starts after two reply words; a reply of 8 bytes or fewer gives an empty
        // string.
        const std::size_t have = reply_bytes() > 8 ? reply_bytes() - 8 : 0;
        const auto* text = reinterpret_cast<const char*>(buffer() + 8);
        const std::size_t n = std::min(strnlen(text, have), capacity - 1);
        std::memcpy(out, text, n);
        out[n] = '\0';
    }
    return result;
}

void reset_messages() {
    acks_outstanding = 0;
    acks_per_render = 1;
    ack_word = 0;
    ack_word_low = 0;
    ack_word_high = 0;
    last_result = 0;
    reply_length = 0;
}

}  // namespace cmdif
