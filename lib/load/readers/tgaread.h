#pragma once
// Reader of TGA images (".tga"): uncompressed and run-length encoded
// colour-mapped, true-colour and black-and-white images of 1, 8, 16, 24 and
// 32 bits per pixel, turned into a flushed texmap whose texels go to the board
// through the texel packing.
#include <cstdint>

#include "lib/core/nodes.h"

// The 18-byte file header, in file order.
struct tgaHeader {
    std::uint8_t ident_size = 0;
    std::uint8_t col_map_type = 0;
    std::uint8_t image_type = 0;
    std::uint16_t col_map_start = 0;
    std::uint16_t col_map_length = 0;
    std::uint8_t col_map_bits = 0;
    std::uint16_t x_start = 0;
    std::uint16_t y_start = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t bits = 0;
    std::uint8_t descriptor = 0;
};

inline constexpr std::uint32_t tga_header_size = 18;
// Descriptor bits: the file's first row is the image's top row / each row
// starts at the image's right edge.
inline constexpr std::uint8_t tga_top_origin = 0x20;
inline constexpr std::uint8_t tga_right_origin = 0x10;

// The header from its 18 bytes (little-endian).
tgaHeader tga_parse_header(const std::uint8_t bytes[tga_header_size]);

// The texmap of the image at `path`, or NULL (with a warning).
gex_node* gex_tgaRead(const char* path);
