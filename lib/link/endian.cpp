/*
 * Moves values between host form and the link's low-byte-first form at a moving cursor. The scalar
 * helpers take bytes apart and join them with shifts, so they give the same result on every host
 * and need no set-up. put_struct32 and get_struct32 instead rely on gex_little_endian, which
 * endian_ness has to set first. No helper checks for room: the caller guarantees the buffer behind
 * the cursor.
 */
#include "lib/link/endian.h"

#include <bit>
#include <cstring>

// Until endian_ness runs, word blocks are copied as if the host were little-endian.
int gex_little_endian = 1;

void endian_ness() {
    const std::uint32_t one = 1;
    unsigned char first = 0;
    // A little-endian host stores 1 as 01 00 00 00, so the first byte is 1; a big-endian host has
    // 0 there.
    std::memcpy(&first, &one, 1);
    gex_little_endian = first == 1 ? 1 : 0;
}

std::uint8_t* put_int8(std::uint8_t* dest, int value) {
    *dest = static_cast<std::uint8_t>(value);
    return dest + 1;
}

std::uint8_t* put_char(std::uint8_t* dest, int value) { return put_int8(dest, value); }

std::uint8_t* put_int16(std::uint8_t* dest, int value) {
    // Unsigned first, so the shift of a negative value brings in no sign bits: -2 becomes 0xFFFE
    // and goes out as FE FF.
    const auto v = static_cast<std::uint16_t>(value);
    dest[0] = static_cast<std::uint8_t>(v & 0xFF);
    dest[1] = static_cast<std::uint8_t>(v >> 8);
    return dest + 2;
}

std::uint8_t* put_int32(std::uint8_t* dest, std::int32_t value) {
    // 0x12345678 goes out as 78 56 34 12.
    const auto v = static_cast<std::uint32_t>(value);
    dest[0] = static_cast<std::uint8_t>(v & 0xFF);
    dest[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    dest[2] = static_cast<std::uint8_t>((v >> 16) & 0xFF);
    dest[3] = static_cast<std::uint8_t>(v >> 24);
    return dest + 4;
}

std::uint8_t* put_fast_int32(std::uint8_t* dest, std::int32_t value) { return put_int32(dest, value); }

std::uint8_t* put_float32(std::uint8_t* dest, float value) {
    // The bits travel, not a rounded integer: 1.0f is 0x3F800000 and goes out as 00 00 80 3F.
    return put_int32(dest, std::bit_cast<std::int32_t>(value));
}

std::uint8_t* put_struct8(std::uint8_t* dest, const void* source, std::size_t n) {
    if (n) std::memmove(dest, source, n);
    return dest + n;
}

namespace {

// Copies n bytes, reversing each whole 32-bit word unless the host is
// little-endian. Works in place (dest == source).
void reorder_words(std::uint8_t* dest, const std::uint8_t* source, std::size_t n) {
    if (gex_little_endian) {
        if (n && dest != source) std::memmove(dest, source, n);
        return;
    }
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        // All four bytes are read before any is written, which is what lets dest equal source.
        const std::uint8_t b0 = source[i], b1 = source[i + 1], b2 = source[i + 2], b3 = source[i + 3];
        dest[i] = b3;
        dest[i + 1] = b2;
        dest[i + 2] = b1;
        dest[i + 3] = b0;
    }
    for (; i < n; ++i) dest[i] = source[i];
}

}  // namespace

std::uint8_t* put_struct32(std::uint8_t* dest, const void* source, std::size_t n) {
    reorder_words(dest, static_cast<const std::uint8_t*>(source), n);
    return dest + n;
}

std::uint8_t* put_string(std::uint8_t* dest, const char* string) {
    const std::size_t n = std::strlen(string) + 1;
    std::memmove(dest, string, n);
    return dest + n;
}

const std::uint8_t* get_char(const std::uint8_t* source, std::uint8_t* value) {
    *value = *source;
    return source + 1;
}

const std::uint8_t* get_int16(const std::uint8_t* source, std::int16_t* value) {
    *value = static_cast<std::int16_t>(static_cast<std::uint16_t>(source[0] | (source[1] << 8)));
    return source + 2;
}

const std::uint8_t* get_int32(const std::uint8_t* source, std::int32_t* value) {
    // Widened before the shift, since a byte of 0x80 or more shifted by 24 would not fit a signed
    // int.
    const std::uint32_t v = static_cast<std::uint32_t>(source[0]) | (static_cast<std::uint32_t>(source[1]) << 8) |
                            (static_cast<std::uint32_t>(source[2]) << 16) |
                            (static_cast<std::uint32_t>(source[3]) << 24);
    *value = static_cast<std::int32_t>(v);
    return source + 4;
}

const std::uint8_t* get_float32(const std::uint8_t* source, float* value) {
    std::int32_t bits = 0;
    source = get_int32(source, &bits);
    *value = std::bit_cast<float>(bits);
    return source;
}

const std::uint8_t* get_struct8(const std::uint8_t* source, void* dest, std::size_t n) {
    if (n) std::memmove(dest, source, n);
    return source + n;
}

const std::uint8_t* get_struct32(const std::uint8_t* source, void* dest, std::size_t n) {
    reorder_words(static_cast<std::uint8_t*>(dest), source, n);
    return source + n;
}

const std::uint8_t* get_string(const std::uint8_t* source, char* dest) {
    const std::size_t n = std::strlen(reinterpret_cast<const char*>(source)) + 1;
    std::memmove(dest, source, n);
    return source + n;
}

namespace hyl {

std::uint32_t host_word(const std::uint8_t* at) {
    std::uint32_t value = 0;
    // memcpy works at any address, so the word need not be aligned.
    std::memcpy(&value, at, sizeof value);
    return value;
}

void set_host_word(std::uint8_t* at, std::uint32_t value) { std::memcpy(at, &value, sizeof value); }

}  // namespace hyl
