/*
 * Checks a texture slice in full before making a texmap, so a bad file returns null and leaves no
 * half-filled node. The file is taken front to back: magic, four little-endian integers, skipped
 * bytes, texels. The texels land in scratch space and are uploaded after the file is closed. Two
 * texture globals change on the way, the model even when the read then fails.
 */
#include "bslread.h"

#include <cstdio>

#include "lib/core/properties.h"
#include "lib/core/scene.h"
#include "lib/core/texel_packing.h"
#include "lib/core/texture_model.h"
#include "lib/link/gex_host.h"
#include "lib/load/binary/bfread.h"
#include "lib/load/readers/image_bytes.h"

namespace {

constexpr std::uint32_t buffer_size = 16384;

bool allowed(std::int32_t x, std::int32_t y) {
    for (const bsl_size& s : bsl_sizes)
        if (s.x == x && s.y == y) return true;
    return false;
}

}  // namespace

gex_node* gex_bslRead(const char* path) {
    // A null path gives a null file, reported below once the scratch space is known to exist.
    bf_file_ptr file(path ? bfOpenFile(path, buffer_size, 1) : nullptr);
    std::uint32_t* texels = worst_case_texels();
    if (!texels) {
        std::printf("Failed to malloc temporary texture space in gex_bslRead\n");
        return nullptr;
    }
    __texture_model = 1;
    if (!file) {
        std::printf("failed to open file %s\n", path ? path : "(null)");
        return nullptr;
    }
    bfFile* f = file.get();
    const std::uint8_t* magic = gex::load::take_bytes(f, bsl_string.size());
    if (!magic || std::string_view(reinterpret_cast<const char*>(magic), bsl_string.size()) != bsl_string) return nullptr;
    bilinear_texture = 0;
    // 24 - 8 = 16 bytes are left: four integers at offsets 0, 4, 8 and 12.
    const std::uint8_t* sizes = gex::load::take_bytes(f, bsl_header_size - bsl_string.size());
    if (!sizes) {
        std::printf("bsl file %s is too short for its header\n", path);
        return nullptr;
    }
    const std::int32_t x = little_endian_int32(sizes);
    const std::int32_t y = little_endian_int32(sizes + 4);
    const std::int32_t z = little_endian_int32(sizes + 8);
    const std::int32_t skip = little_endian_int32(sizes + 12);
    if (z != 4) {
        std::printf("Cannot load bsl file with z-size != 4 (%d)\n", z);
        return nullptr;
    }
    // The size list also bounds the product: x * y is at most 256 * 256 = 65536 words.
    if (!allowed(x, y)) {
        std::printf("Cannot load bsl file with x-size %d and y_size %d\n", x, y);
        return nullptr;
    }
    // The texels must be in the file behind the skipped bytes before the map is made.
    const std::uint64_t need = std::uint64_t{4} * static_cast<std::uint32_t>(x) * static_cast<std::uint32_t>(y);
    const std::uint64_t left = gex::load::bytes_left(f);
    // The order matters: a negative skip is refused before it is cast, and a skip beyond the end
    // before the subtraction, which would wrap. A 128 x 64 slice needs 32768 bytes after the skip.
    if (skip < 0 || static_cast<std::uint64_t>(skip) > left || left - static_cast<std::uint64_t>(skip) < need) {
        std::printf("bsl file %s is too short for its %d x %d texels\n", path, x, y);
        return nullptr;
    }
    if (skip > 0 && bfSkipBytes(f, static_cast<std::uint32_t>(skip)) != static_cast<std::uint32_t>(skip)) {
        std::printf("bsl file %s is too short for its %d x %d texels\n", path, x, y);
        return nullptr;
    }
    if (!bfReadInt32Block(f, texels, static_cast<std::uint32_t>(x * y))) {
        std::printf("bsl file %s is too short for its %d x %d texels\n", path, x, y);
        return nullptr;
    }
    file.reset();
    gex_TEXMAP* texmap = gex_NewTexmap();
    gex_SetTexmapEdgeSize(texmap, x, y);
    gex_SetTexmapTexelSize(texmap, 32);
    gex_FlushTexmap(texmap);
    gex_TexmapTexels2D(texmap, texels, x, y, 4);
    return texmap;
}
