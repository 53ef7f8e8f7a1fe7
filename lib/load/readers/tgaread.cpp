/*
 * Decodes a TGA file into 8-bit texels and hands them to a new texmap. gex_tgaRead takes the
 * header, identification bytes, colour map and pixels in file order, so a step that leaves the
 * read position wrong spoils those after it. The two pixel readers share an `image`, which
 * converts file values and places them by the descriptor's origin bits. Texels are staged in
 * memory first, so a truncated image ends in a warning and a null result before a texmap exists.
 */
#include "tgaread.h"

#include <array>
#include <memory>
#include <new>

#include "lib/core/properties.h"
#include "lib/core/scene.h"
#include "lib/core/texel_packing.h"
#include "lib/core/warn.h"
#include "lib/link/gex_host.h"
#include "lib/load/binary/bfread.h"
#include "lib/load/readers/image_bytes.h"

namespace {

constexpr std::uint32_t buffer_size = 16384;

using palette_t = std::array<std::array<std::uint8_t, 3>, 256>;

bool is_mapped(std::uint8_t type) { return type == 1 || type == 9; }
// Relies on known_type having passed: a type such as 32 would count as run-length too.
bool is_run_length(std::uint8_t type) { return type >= 9; }
bool known_type(std::uint8_t type) { return (type >= 1 && type <= 3) || (type >= 9 && type <= 11); }
bool known_depth(std::uint8_t bits) { return bits == 1 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// 8-bit and 16-bit values widen to three bytes, so texel size and file value size differ: the
// texel block is sized by this one, the reads by value_bytes.
int texel_bytes(std::uint8_t bits) { return bits == 1 ? 1 : bits == 32 ? 4 : 3; }
// Bytes of one pixel value in the file (a 1-bit value is a byte of 8 pixels).
std::uint32_t value_bytes(std::uint8_t bits) { return bits == 1 ? 1 : bits / 8u; }

// A 16-bit value (x RRRRR GGGGG BBBBB) as blue, green, red.
void expand_16(std::uint16_t p, std::uint8_t* out) {
    // Five bits move to the top of the byte and the low three stay 0, so full intensity is 248,
    // not 255: 0x7C00 gives 0, 0, 248.
    out[0] = static_cast<std::uint8_t>((p & 0x1F) << 3);
    out[1] = static_cast<std::uint8_t>(((p >> 5) & 0x1F) << 3);
    out[2] = static_cast<std::uint8_t>(((p >> 10) & 0x1F) << 3);
}

// Borrows the header, palette and texel block, so it must not outlive them. `bpt` has to match
// texel_bytes for the header's depth, since convert writes three or four bytes and put_bits one
// per pixel.
struct image {
    const tgaHeader& h;
    const palette_t& palette;
    std::uint8_t* texels;
    int bpt;

    // Converts one file value (not 1-bit) into the texel at `out`.
    void convert(const std::uint8_t* in, std::uint8_t* out) const {
        switch (h.bits) {
        case 8:
            if (is_mapped(h.image_type)) {
                const auto& entry = palette[in[0]];
                out[0] = entry[0], out[1] = entry[1], out[2] = entry[2];
            } else {
                out[0] = out[1] = out[2] = in[0];
            }
            break;
        case 16: expand_16(static_cast<std::uint16_t>(in[0] | in[1] << 8), out); break;
        case 24: out[0] = in[0], out[1] = in[1], out[2] = in[2]; break;
        case 32:
            // The byte made from the file's fourth byte goes first, ahead of blue, green and red,
            // so 32-bit texels have their colours one place later than 24-bit ones.
            out[0] = in[3] >= 128 ? static_cast<std::uint8_t>(2 * in[3]) : 255;
            out[1] = in[0], out[2] = in[1], out[3] = in[2];
            break;
        default: break;
        }
    }
    // The texel of file row `row`, column `column` (both in file order).
    std::uint8_t* at(int row, int column) const {
        // Texel row 0 is the bottom of the image. With the top-origin bit and a height of 4, file
        // row 0 goes to y = 3; with the right-origin bit and a width of 4, file column 0 goes to x
        // = 3.
        const int y = h.descriptor & tga_top_origin ? h.height - 1 - row : row;
        const int x = h.descriptor & tga_right_origin ? h.width - 1 - column : column;
        return texels + (static_cast<std::size_t>(y) * h.width + static_cast<std::size_t>(x)) * bpt;
    }
    // Eight 1-bit pixels from `byte`, from column `column` on, up to the row's end.
    void put_bits(int row, int column, std::uint8_t byte) const {
        // The highest bit is the first pixel; a set bit gives 0, a clear one 255. At width 10 the
        // second byte starts at column 8 and fills two pixels, and its other six bits are dropped.
        for (int b = 0; b < 8 && column + b < h.width; ++b) *at(row, column + b) = byte & (0x80 >> b) ? 0 : 255;
    }
};

bool read_uncompressed(bfFile* f, const image& im) {
    const std::uint32_t n = value_bytes(im.h.bits);
    for (int row = 0; row < im.h.height; ++row) {
        for (int column = 0; column < im.h.width; column += im.h.bits == 1 ? 8 : 1) {
            const std::uint8_t* v = gex::load::take_bytes(f, n);
            if (!v) return false;
            if (im.h.bits == 1)
                im.put_bits(row, column, v[0]);
            else
                im.convert(v, im.at(row, column));
        }
    }
    return true;
}

// Packets that run past a row's end go on into the next row, except in 1-bit
// images, whose rows each start with a new packet and drop what lies beyond.
bool read_run_length(bfFile* f, const image& im) {
    const std::uint32_t n = value_bytes(im.h.bits);
    // `left`, `repeat` and `value` live outside the row loop so that a packet can carry on into
    // the next row.
    int left = 0;
    bool repeat = false;
    std::array<std::uint8_t, 4> value{};
    for (int row = 0; row < im.h.height; ++row) {
        const int step = im.h.bits == 1 ? 8 : 1;
        for (int column = 0; column < im.h.width; column += step) {
            if (left == 0) {
                const std::uint8_t* header = gex::load::take_bytes(f, 1);
                if (!header) return false;
                // The low seven bits hold the count less one: 0x83 is a repeat packet of 4 values,
                // 0x02 a literal packet of 3.
                left = (header[0] & 0x7F) + 1;
                repeat = (header[0] & 0x80) != 0;
                if (repeat) {
                    const std::uint8_t* v = gex::load::take_bytes(f, n);
                    if (!v) return false;
                    std::copy(v, v + n, value.begin());
                }
            }
            const std::uint8_t* v = value.data();
            if (!repeat && !(v = gex::load::take_bytes(f, n))) return false;
            --left;
            if (im.h.bits == 1)
                im.put_bits(row, column, v[0]);
            else
                im.convert(v, im.at(row, column));
        }
        if (im.h.bits == 1 && left > 0) {
            // A literal packet's surplus bytes must be taken for the next row to find a packet
            // header; a repeat packet has no more bytes in the file. One value is one byte here,
            // so `left` is also the byte count.
            if (!repeat && !gex::load::take_bytes(f, static_cast<std::uint32_t>(left))) return false;
            left = 0;
        }
    }
    return true;
}

// Reads the colour map; false (with a warning) when its entries cannot be
// used or the file ends.
bool read_colour_map(bfFile* f, const tgaHeader& h, palette_t& palette, const char* path) {
    if (h.col_map_type == 0) return true;
    if (h.col_map_bits != 16 && h.col_map_bits != 24) {
        if (is_mapped(h.image_type)) {
            gex_Warn(gex_warn_warn, "gex_tgaRead - colour map entries of %d bits are not supported.", h.col_map_bits);
            return false;
        }
        // Not used by the pixels: only passed over.
        const std::uint32_t bytes = h.col_map_length * ((h.col_map_bits + 7u) / 8u);
        // The map still has to be passed exactly, as the pixels follow it. Part bytes round up:
        // 15-bit entries take 2 bytes.
        if (bytes > gex::load::bytes_left(f) || (bytes && bfSkipBytes(f, bytes) != bytes)) {
            gex_Warn(gex_warn_warn, "gex_tgaRead - file \"%s\" ends inside its colour map.", path);
            return false;
        }
        return true;
    }
    for (std::uint32_t i = 0; i < h.col_map_length; ++i) {
        // Both terms are 16-bit values added in 32 bits, so the sum cannot wrap round to a low
        // index.
        const std::uint32_t index = h.col_map_start + i;
        std::uint8_t entry[3];
        const std::uint8_t* e = gex::load::take_bytes(f, h.col_map_bits / 8u);
        if (!e) {
            gex_Warn(gex_warn_warn, "gex_tgaRead - file \"%s\" ends inside its colour map.", path);
            return false;
        }
        if (h.col_map_bits == 24)
            entry[0] = e[0], entry[1] = e[1], entry[2] = e[2];
        else
            expand_16(static_cast<std::uint16_t>(e[0] | e[1] << 8), entry);
        // Entries past the 256 that an 8-bit pixel can name are read and dropped.
        if (index < palette.size()) palette[index] = {entry[0], entry[1], entry[2]};
    }
    return true;
}

}  // namespace

// Built byte by byte, so neither host byte order nor struct padding matters: 0x40, 0x01 at offset
// 12 gives a width of 320.
tgaHeader tga_parse_header(const std::uint8_t b[tga_header_size]) {
    auto u16 = [b](int at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); };
    tgaHeader h;
    h.ident_size = b[0];
    h.col_map_type = b[1];
    h.image_type = b[2];
    h.col_map_start = u16(3);
    h.col_map_length = u16(5);
    h.col_map_bits = b[7];
    h.x_start = u16(8);
    h.y_start = u16(10);
    h.width = u16(12);
    h.height = u16(14);
    h.bits = b[16];
    h.descriptor = b[17];
    return h;
}

gex_node* gex_tgaRead(const char* path) {
    if (!path) {
        gex_Warn(gex_warn_warn, "gex_tgaRead got no file to open.");
        return nullptr;
    }
    bf_file_ptr file(bfOpenFile(path, buffer_size, 1));
    if (!file) {
        gex_Warn(gex_warn_warn, "gex_tgaRead failed to open file \"%s\".", path);
        return nullptr;
    }
    bfFile* f = file.get();
    const std::uint8_t* raw = gex::load::take_bytes(f, tga_header_size);
    if (!raw) {
        gex_Warn(gex_warn_warn, "gex_tgaRead - file \"%s\" is too short for a TGA header.", path);
        return nullptr;
    }
    const tgaHeader h = tga_parse_header(raw);
    if (!known_type(h.image_type)) {
        gex_Warn(gex_warn_warn, "gex_tgaRead - not a recognised image type.");
        return nullptr;
    }
    if (!known_depth(h.bits)) {
        gex_Warn(gex_warn_warn, "gex_tgaRead - images of %d bits per pixel are not supported.", h.bits);
        return nullptr;
    }
    // A seek past the end would not fail: the bytes must be there.
    if (h.ident_size > gex::load::bytes_left(f) || (h.ident_size && bfSkipBytes(f, h.ident_size) != h.ident_size)) {
        gex_Warn(gex_warn_warn, "gex_tgaRead - file \"%s\" ends early.", path);
        return nullptr;
    }
    palette_t palette{};
    if (!read_colour_map(f, h, palette, path)) return nullptr;

    const int bpt = texel_bytes(h.bits);
    const std::size_t count = static_cast<std::size_t>(h.width) * h.height;
    // Texels of a map larger than the staging block cannot reach the board:
    // such a map is made without them, and the upload says why.
    const bool fits = count <= worst_case_texel_count;
    std::unique_ptr<std::uint8_t[]> texels;
    if (fits) {
        if (!is_run_length(h.image_type)) {
            // Checked before allocating, so a file too short for its stated size costs no texel
            // memory. 1-bit rows round up to whole bytes: width 10 takes 17 / 8 = 2. Run-length
            // data has no size known ahead, so read_run_length finds a missing end itself.
            const std::uint64_t row = h.bits == 1 ? (h.width + 7u) / 8u : std::uint64_t{h.width} * (h.bits / 8u);
            if (row * h.height > gex::load::bytes_left(f)) {
                gex_Warn(gex_warn_warn, "gex_tgaRead - file \"%s\" is too short for a %d x %d image.", path,
                         h.width, h.height);
                return nullptr;
            }
        }
        texels.reset(new (std::nothrow) std::uint8_t[count * bpt]);
        if (!texels) {
            gex_Warn(gex_warn_warn, "gex_tgaRead failed to allocate memory.");
            return nullptr;
        }
        const image im{h, palette, texels.get(), bpt};
        if (!(is_run_length(h.image_type) ? read_run_length(f, im) : read_uncompressed(f, im))) {
            gex_Warn(gex_warn_warn, "gex_tgaRead - file \"%s\" ends before its image does.", path);
            return nullptr;
        }
    }
    // Made after decoding, so that the returns above have no texmap to release.
    gex_TEXMAP* texmap = gex_NewTexmap();
    if (!texmap) {
        gex_Warn(gex_warn_warn, "gex_tgaRead failed to create gex_TEXMAP.");
        return nullptr;
    }
    gex_SetTexmapEdgeSize(texmap, h.width, h.height);
    gex_SetTexmapTexelSize(texmap, bpt);
    gex_UpdateTexmapTexels2D(texmap, texels.get(), 0, static_cast<int>(count));
    // gex_UpdateTexmapTexels2D must be done with the texels by the time it returns, as they are
    // freed before the flush.
    texels.reset();
    gex_FlushTexmap(texmap);
    return texmap;
}
