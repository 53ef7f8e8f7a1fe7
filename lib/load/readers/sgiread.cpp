/*
 * Decodes an SGI image file, stored plain or run-length coded, into a new texmap. The header is
 * checked first; then the channels, which lie in the file one whole plane after another, are
 * interleaved into one array with their order reversed, and that array is uploaded. Where a row
 * begins after an overlong one depends on the current build's entry in a behaviour table. Failures
 * warn and return NULL, and none of them leaves a texmap behind.
 */
#include "sgiread.h"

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

struct channels {
    std::uint8_t* texels;
    std::size_t texel_count;  // the image and its spare texels
    int x, z;
    // Stores `value` as channel k of texel `index`; writes that would pass
    // the buffer's end are dropped.
    void put(std::size_t index, int k, std::uint8_t value) const {
        // Channel 0 lands in the last byte of the texel: with z = 4, texel 2 puts channel 0 at 2 *
        // 4 + 3 = 11 and channel 3 at 8.
        if (index < texel_count) texels[index * z + (z - 1 - k)] = value;
    }
};

// Takes x * y * z bytes in file order, channel by channel and row by row, with no padding between
// rows.
bool read_verbatim(bfFile* f, const channels& c, int y) {
    for (int k = 0; k < c.z; ++k)
        for (int r = 0; r < y; ++r)
            for (int i = 0; i < c.x; ++i) {
                const std::uint8_t* v = gex::load::take_bytes(f, 1);
                if (!v) return false;
                c.put(static_cast<std::size_t>(r) * c.x + i, k, *v);
            }
    return true;
}

bool read_run_length(bfFile* f, const channels& c, int y, const std::uint32_t* starts, sgi_behaviour how) {
    for (int k = 0; k < c.z; ++k) {
        std::size_t next = 0;  // where the channel goes on when rows do not start afresh
        for (int r = 0; r < y; ++r) {
            // The table lists the offsets of all rows of channel 0 first, then channel 1 and so
            // on: with y = 64, row 5 of channel 2 is entry 2 * 64 + 5 = 133. Landing on any other
            // position than the one asked for counts as failure.
            if (bfSetPos(f, starts[static_cast<std::size_t>(k) * y + r]) != starts[static_cast<std::size_t>(k) * y + r] ||
                f->error)
                return false;
            // Either the row is placed at its own start, or it goes on where the previous row's
            // runs ended.
            std::size_t at = how.rows_start_afresh ? static_cast<std::size_t>(r) * c.x : next;
            int done = 0;
            while (done < c.x) {
                const std::uint8_t* n = gex::load::take_bytes(f, 1);
                if (!n) return false;
                // The low seven bits are the count and the high bit the kind: 0x83 is followed by
                // 3 separate values, 0x05 by one value repeated 5 times.
                const int count = *n & 0x7F;
                // A zero count stores nothing and does not end the row; the next byte is taken as
                // a new count.
                if (count == 0) continue;
                if (*n & 0x80) {
                    for (int i = 0; i < count; ++i) {
                        const std::uint8_t* v = gex::load::take_bytes(f, 1);
                        if (!v) return false;
                        c.put(at++, k, *v);
                    }
                } else {
                    const std::uint8_t* v = gex::load::take_bytes(f, 1);
                    if (!v) return false;
                    for (int i = 0; i < count; ++i) c.put(at++, k, *v);
                }
                // A run may pass the row's end: with x = 10, 8 texels done and a run of 5 give 13.
                // The 3 extra texels fall where the next row begins; after the last row they go to
                // the spare texels, and put drops what passes those.
                done += count;
            }
            next = at;
        }
    }
    return true;
}

}  // namespace

gex_node* gex_sgiRead(const char* path) {
    if (!path) {
        gex_Warn(gex_warn_warn, "gex_sgiRead got no file to open.");
        return nullptr;
    }
    bf_file_ptr file(bfOpenFile(path, buffer_size, 0));
    if (!file) {
        gex_Warn(gex_warn_warn, "gex_sgiRead failed to open file \"%s\".", path);
        return nullptr;
    }
    bfFile* f = file.get();
    if (bfReadInt16(f) != sgi_magic || f->error) {
        gex_Warn(gex_warn_warn, "gex_sgiRead \"%s\" is not a valid SGI file.", path);
        return nullptr;
    }
    const std::uint16_t storage = static_cast<std::uint16_t>(bfReadInt16(f));
    if (storage != sgi_verbatim && storage != sgi_run_length) {
        gex_Warn(gex_warn_warn, "gex_sgiRead - not a known SGI file type.");
        return nullptr;
    }
    bfSkipBytes(f, 2);
    const int x = bfReadInt16(f);
    const int y = bfReadInt16(f);
    const int z = bfReadInt16(f);
    // Six 16-bit fields, counting the skipped one, make 12 bytes so far; skipping the rest leaves
    // the position at the end of the header, where the offset table or the pixels begin.
    if (f->error || gex::load::bytes_left(f) < sgi_header_size - 12 || bfSkipBytes(f, sgi_header_size - 12) == 0) {
        gex_Warn(gex_warn_warn, "gex_sgiRead \"%s\" is too short for an SGI header.", path);
        return nullptr;
    }
    // A texel holds one to four channels. A width or height of zero passes and gives an image of
    // no texels.
    if (x < 0 || y < 0 || z < 1 || z > 4) {
        gex_Warn(gex_warn_warn, "gex_sgiRead \"%s\" has an unusable image size of %d x %d x %d.", path, x, y, z);
        return nullptr;
    }
    const sgi_behaviour how = sgi_behaviour_table[gex::index_of(gex::current_build())];
    const std::size_t count = static_cast<std::size_t>(x) * y;
    // Texels of a map larger than the staging block cannot reach the board:
    // such a map is made without them, and the upload says why.
    const bool fits = count <= worst_case_texel_count;
    std::unique_ptr<std::uint8_t[]> texels;
    if (fits) {
        const std::uint64_t rows = static_cast<std::uint64_t>(y) * z;
        std::unique_ptr<std::uint32_t[]> starts;
        if (storage == sgi_run_length) {
            // Checked before allocating, so the table is not sized by a header that the file
            // cannot back: y = 64 and z = 3 need 192 offsets, or 768 bytes.
            if (rows * 4 > gex::load::bytes_left(f)) {
                gex_Warn(gex_warn_warn, "gex_sgiRead \"%s\" is too short for its RLE index table.", path);
                return nullptr;
            }
            starts.reset(new (std::nothrow) std::uint32_t[rows]);
            if (!starts) {
                gex_Warn(gex_warn_warn, "gex_sgiRead failed to allocate RLE index table.");
                return nullptr;
            }
            for (std::uint64_t i = 0; i < rows; ++i) starts[i] = static_cast<std::uint32_t>(bfReadInt32(f));
        } else if (rows * x > gex::load::bytes_left(f)) {
            gex_Warn(gex_warn_warn, "gex_sgiRead \"%s\" is too short for a %d x %d x %d image.", path, x, y, z);
            return nullptr;
        }
        // Room beyond the image for runs that overshoot the last row, as many texels as the
        // build's behaviour asks for.
        const std::size_t held = count + how.spare_texels;
        // The array starts zeroed, so a texel that no run reaches is 0 rather than leftover
        // memory.
        texels.reset(new (std::nothrow) std::uint8_t[held * z]());
        if (!texels) {
            gex_Warn(gex_warn_warn, "gex_sgiRead could not allocate memory for SGI file.");
            return nullptr;
        }
        const channels c{texels.get(), held, x, z};
        const bool read = storage == sgi_run_length ? read_run_length(f, c, y, starts.get(), how)
                                                    : read_verbatim(f, c, y);
        if (!read) {
            gex_Warn(gex_warn_warn, "gex_sgiRead \"%s\" ends before its image does.", path);
            return nullptr;
        }
    }
    // Created after decoding, so a bad file leaves no texmap to release.
    gex_TEXMAP* texmap = gex_NewTexmap();
    if (!texmap) {
        gex_Warn(gex_warn_warn, "gex_sgiRead failed to create gex_TEXMAP.");
        return nullptr;
    }
    gex_SetTexmapEdgeSize(texmap, x, y);
    gex_SetTexmapTexelSize(texmap, z);
    // Sends the image's own count, without the spare texels; for a map that did not fit, the texel
    // pointer is null here.
    gex_UpdateTexmapTexels2D(texmap, texels.get(), 0, static_cast<int>(count));
    texels.reset();
    gex_FlushTexmap(texmap);
    return texmap;
}
