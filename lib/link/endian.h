#pragma once
// Wire byte order of the board link: every 32-bit and 16-bit quantity in a
// record travels low byte first. The put_ helpers write at a cursor and return
// the cursor advanced past what they wrote; the get_ helpers read at a cursor
// and return the source cursor advanced. Both library generations use them.
#include <cstddef>
#include <cstdint>

// 1 when the host stores 32-bit words low byte first, 0 otherwise.
extern int gex_little_endian;

// Sets gex_little_endian: stores the word 1 and looks at its first byte.
void endian_ness();

std::uint8_t* put_int8(std::uint8_t* dest, int value);
std::uint8_t* put_char(std::uint8_t* dest, int value);
std::uint8_t* put_int16(std::uint8_t* dest, int value);
std::uint8_t* put_int32(std::uint8_t* dest, std::int32_t value);
// The same bytes as put_int32 (a single word store on a little-endian host).
std::uint8_t* put_fast_int32(std::uint8_t* dest, std::int32_t value);
std::uint8_t* put_float32(std::uint8_t* dest, float value);
std::uint8_t* put_struct8(std::uint8_t* dest, const void* source, std::size_t n);
// n bytes of host-order 32-bit words into wire order: a plain copy on a
// little-endian host, each whole word reversed otherwise (a trailing part word
// is copied as it is).
std::uint8_t* put_struct32(std::uint8_t* dest, const void* source, std::size_t n);
// The string and its terminating NUL.
std::uint8_t* put_string(std::uint8_t* dest, const char* string);

const std::uint8_t* get_char(const std::uint8_t* source, std::uint8_t* value);
const std::uint8_t* get_int16(const std::uint8_t* source, std::int16_t* value);
const std::uint8_t* get_int32(const std::uint8_t* source, std::int32_t* value);
const std::uint8_t* get_float32(const std::uint8_t* source, float* value);
const std::uint8_t* get_struct8(const std::uint8_t* source, void* dest, std::size_t n);
// n bytes of wire-order words into host order (the reverse of put_struct32).
const std::uint8_t* get_struct32(const std::uint8_t* source, void* dest, std::size_t n);
// A NUL-terminated string with its NUL.
const std::uint8_t* get_string(const std::uint8_t* source, char* dest);

namespace hyl {

// Records received from the board have their words put into host order in
// place (receive_protocol); these read and write such host-order words.
std::uint32_t host_word(const std::uint8_t* at);
void set_host_word(std::uint8_t* at, std::uint32_t value);

}  // namespace hyl
