#pragma once
// Writes TGA and SGI images and texture-slice files for tests and
// benchmarks, byte by byte, including forms that are wrong on purpose.
#include <cstdint>
#include <string_view>
#include <vector>

#include "support/block_writer.h"

namespace test_support {

// ---- TGA (little-endian)

struct tga_spec {
    std::uint8_t image_type = 2;
    std::uint8_t bits = 24;
    std::uint16_t width = 0, height = 0;
    std::uint8_t descriptor = 0;
    std::uint8_t col_map_type = 0;
    std::uint16_t col_map_start = 0;
    std::uint16_t col_map_length = 0;
    std::uint8_t col_map_bits = 0;
    bytes ident;
    bytes colour_map;  // the entries as stored
};

// A spec without colour map or identification.
inline tga_spec tga(std::uint8_t image_type, std::uint8_t bits, std::uint16_t width, std::uint16_t height,
                    std::uint8_t descriptor = 0) {
    tga_spec s;
    s.image_type = image_type;
    s.bits = bits;
    s.width = width;
    s.height = height;
    s.descriptor = descriptor;
    return s;
}
// The same with a colour map of `length` entries of `entry_bits` from `start`.
inline tga_spec with_colour_map(tga_spec s, std::uint8_t entry_bits, std::uint16_t start, std::uint16_t length,
                                const bytes& entries) {
    s.col_map_type = 1;
    s.col_map_bits = entry_bits;
    s.col_map_start = start;
    s.col_map_length = length;
    s.colour_map = entries;
    return s;
}

inline bytes tga_header(const tga_spec& s) {
    body h;
    h.u8(static_cast<std::uint8_t>(s.ident.size())).u8(s.col_map_type).u8(s.image_type);
    h.u16(s.col_map_start).u16(s.col_map_length).u8(s.col_map_bits);
    h.u16(0).u16(0).u16(s.width).u16(s.height).u8(s.bits).u8(s.descriptor);
    h.raw(s.ident).raw(s.colour_map);
    return h.data();
}

// Header, identification, colour map, then the pixel data as given.
inline bytes tga_file(const tga_spec& s, const bytes& pixels) {
    bytes out = tga_header(s);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// Run-length packets for `count` values of `size` bytes each: runs of equal
// values become repeat packets, the rest raw packets; no packet is longer
// than 128 values, and none crosses a multiple of `row` values (0: any).
inline bytes tga_run_length(const bytes& values, std::size_t size, std::size_t row = 0) {
    bytes out;
    const std::size_t count = values.size() / size;
    auto same = [&](std::size_t a, std::size_t b) {
        for (std::size_t k = 0; k < size; ++k)
            if (values[a * size + k] != values[b * size + k]) return false;
        return true;
    };
    std::size_t i = 0;
    while (i < count) {
        std::size_t limit = std::min<std::size_t>(count, i + 128);
        if (row) limit = std::min(limit, (i / row + 1) * row);
        std::size_t run = 1;
        while (i + run < limit && same(i, i + run)) ++run;
        if (run >= 2) {
            out.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
            out.insert(out.end(), values.begin() + i * size, values.begin() + (i + 1) * size);
        } else {
            std::size_t raw = 1;
            while (i + raw < limit && !(i + raw + 1 < limit && same(i + raw, i + raw + 1))) ++raw;
            out.push_back(static_cast<std::uint8_t>(raw - 1));
            out.insert(out.end(), values.begin() + i * size, values.begin() + (i + raw) * size);
            run = raw;
        }
        i += run;
    }
    return out;
}

// ---- SGI (big-endian)

struct sgi_spec {
    std::int16_t magic = 474;
    std::uint16_t storage = 1;  // 1 verbatim, 257 run-length
    std::int16_t x = 0, y = 0, z = 0;
};

inline void put_be16(bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
inline void put_be32(bytes& b, std::uint32_t v) {
    put_be16(b, static_cast<std::uint16_t>(v >> 16));
    put_be16(b, static_cast<std::uint16_t>(v));
}

inline bytes sgi_header(const sgi_spec& s) {
    bytes h;
    put_be16(h, static_cast<std::uint16_t>(s.magic));
    put_be16(h, s.storage);
    put_be16(h, 3);
    put_be16(h, static_cast<std::uint16_t>(s.x));
    put_be16(h, static_cast<std::uint16_t>(s.y));
    put_be16(h, static_cast<std::uint16_t>(s.z));
    h.resize(512, 0);
    return h;
}

// One SGI run-length row: repeat packets for runs of 3 or more, literal
// packets otherwise, then the closing 0.
inline bytes sgi_rle_row(const std::uint8_t* row, std::size_t x) {
    bytes out;
    std::size_t i = 0;
    while (i < x) {
        std::size_t run = 1;
        while (i + run < x && run < 127 && row[i + run] == row[i]) ++run;
        if (run >= 3) {
            out.push_back(static_cast<std::uint8_t>(run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        std::size_t lit = 0;
        while (i + lit < x && lit < 127 &&
               !(i + lit + 2 < x && row[i + lit] == row[i + lit + 1] && row[i + lit] == row[i + lit + 2]))
            ++lit;
        out.push_back(static_cast<std::uint8_t>(0x80 | lit));
        out.insert(out.end(), row + i, row + i + lit);
        i += lit;
    }
    out.push_back(0);
    return out;
}

// `planes` holds channel after channel, each y rows of x bytes.
inline bytes sgi_file(const sgi_spec& s, const bytes& planes) {
    bytes out = sgi_header(s);
    if (s.storage != 257) {
        out.insert(out.end(), planes.begin(), planes.end());
        return out;
    }
    const std::size_t rows = static_cast<std::size_t>(s.y) * s.z;
    std::vector<bytes> encoded;
    for (std::size_t r = 0; r < rows; ++r) encoded.push_back(sgi_rle_row(planes.data() + r * s.x, s.x));
    std::uint32_t at = static_cast<std::uint32_t>(512 + rows * 8);
    for (const bytes& e : encoded) {
        put_be32(out, at);
        at += static_cast<std::uint32_t>(e.size());
    }
    for (const bytes& e : encoded) put_be32(out, static_cast<std::uint32_t>(e.size()));
    for (const bytes& e : encoded) out.insert(out.end(), e.begin(), e.end());
    return out;
}

// ---- texture slices (little-endian)

inline bytes bsl_file(std::int32_t x, std::int32_t y, std::int32_t z, const bytes& skipped,
                      const std::vector<std::uint32_t>& words, std::string_view magic = "XQR-BSL2") {
    body b;
    for (char c : magic) b.u8(static_cast<std::uint8_t>(c));
    b.i32(x).i32(y).i32(z).i32(static_cast<std::int32_t>(skipped.size())).raw(skipped);
    for (std::uint32_t w : words) b.u32(w);
    return b.data();
}

}  // namespace test_support
