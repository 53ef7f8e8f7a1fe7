#pragma once
// Conversion of image texels of 1 to 4 bytes into the boards' 32-bit texel
// words, and the state that the texel upload and the image readers share: the
// staging buffer and the bilinear upload flag.
#include "lib/core/texture_model.h"

#include <cstddef>
#include <cstdint>

struct s_gextexmap;
typedef s_gextexmap gex_TEXMAP;

// The staging buffer holds the largest texmap: 256 x 256 board texels.
constexpr std::size_t worst_case_texel_count = 65536;
constexpr std::size_t worst_case_texel_bytes = 0x40000;
static_assert(worst_case_texel_count * 4 == worst_case_texel_bytes);

// The staging buffer of worst_case_texel_count words, allocated by the first
// call and kept to the end of the program; NULL when it cannot be allocated.
std::uint32_t* worst_case_texels();

// The upload mode passed on with whole-texmap uploads; 0 at start.
extern int bilinear_texture;

// Colour form: the high nibbles of a, b, g, r as a 16-bit value stored
// most-significant byte first in the upper half of the word, i.e.
// bits 31-28 green, 27-24 red, 23-20 alpha, 19-16 blue, 15-0 zero.
constexpr std::uint32_t pack_texel(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    const std::uint32_t v = std::uint32_t(a >> 4) << 12 | std::uint32_t(b >> 4) << 8 |
                            std::uint32_t(g >> 4) << 4 | std::uint32_t(r >> 4);
    return (v & 0xFF) << 24 | (v >> 8) << 16;
}

// Grey form: the weighted grey level in bits 31-24, 23-16 and 15-8; alpha is
// not used.
constexpr std::uint32_t black_texel(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    (void)a;
    const std::uint32_t y = (51u * r + 179u * g + 25u * b) >> 8;
    return y << 24 | y << 16 | y << 8;
}

// The signed 32-bit integer stored little-endian in bytes[0..3].
constexpr std::int32_t little_endian_int32(const std::uint8_t bytes[4]) {
    return static_cast<std::int32_t>(std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                                     std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24);
}

// Converts count source texels of texmap->bits_per_texel bytes (1: L; 2: L, A;
// 3: B, G, R; 4: A, B, G, R) from in into board words at out, which must hold
// count words. restart nonzero forgets the texmap's earlier alpha state;
// bilinear nonzero selects the grey form. Afterwards texmap->alpha is 0 for
// the grey form, else 2 when every texel so far was opaque and 3 when one was
// not. Sets __texture_model to 1. soarb to soark have no grey form and set the
// texture model to 0: there bilinear is ignored.
void gex_explodeTexels(gex_TEXMAP* texmap, std::uint32_t* out, const std::uint8_t* in, int count,
                       int restart, int bilinear = 0);
