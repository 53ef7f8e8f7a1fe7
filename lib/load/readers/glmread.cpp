/*
 * Loads headerless texel files: the file's length picks the width and height from a fixed table,
 * the words are read into a staging block, put into host byte order and uploaded to a new texmap.
 * The bilinear flag is shared state: a raw read stores it before it knows whether the file could
 * be opened, so even a failed read sets the flag that the next gex_glmRead uses.
 */
#include "glmread.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "lib/core/properties.h"
#include "lib/core/scene.h"
#include "lib/core/texel_packing.h"
#include "lib/core/texture_model.h"
#include "lib/link/gex_host.h"
#include "lib/load/binary/bfread.h"

namespace {

int previous_bilinear = 0;

std::int64_t size_of(std::FILE* fp) {
    struct stat st {};
    // Only a regular file has a length that can tell its dimensions; -1 matches no table entry, so
    // a pipe or directory ends as an illegal size.
    if (::fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

const raw_texel_size* size_for(std::int64_t bytes) {
    for (const raw_texel_size& s : raw_texel_sizes)
        if (s.file_bytes == bytes) return &s;
    return nullptr;
}

// The words as stored in the file (least significant byte first) into host order.
void to_host_order(std::uint32_t* words, std::size_t count) {
    auto* b = reinterpret_cast<std::uint8_t*>(words);
    // Each word is rebuilt from its own four bytes, so the conversion can work in place.
    for (std::size_t i = 0; i < count; ++i) words[i] = static_cast<std::uint32_t>(little_endian_int32(b + 4 * i));
}

}  // namespace

gex_node* gex_rzmRead(const char* path, int bilinear) {
    std::unique_ptr<std::FILE, bf_stream_closer> fp(path ? bf::open_stream(path) : nullptr);
    __texture_model = 1;
    std::printf("LOAD %s bilinear %d\n", path ? path : "(null)", bilinear);
    bilinear_texture = bilinear;
    previous_bilinear = bilinear;
    if (!fp) {
        std::printf("failed to open file %s\n", path ? path : "(null)");
        return nullptr;
    }
    const std::int64_t bytes = size_of(fp.get());
    const raw_texel_size* size = size_for(bytes);
    if (!size) {
        std::printf("Illegal texture file size %d\n", static_cast<int>(bytes));
        return nullptr;
    }
    std::uint32_t* texels = worst_case_texels();
    if (!texels) {
        std::printf("Failed to malloc space for texels in map %s\n", path);
        return nullptr;
    }
    auto* into = reinterpret_cast<char*>(texels);
    // The table's sizes are whole multiples of the 8192-byte block, so a short count is a failed
    // read: 0x4000 bytes take 2 rounds, 0x40000 take 32.
    for (std::int64_t done = 0; done < size->file_bytes; done += raw_texel_block) {
        if (std::fread(into + done, 1, raw_texel_block, fp.get()) != raw_texel_block) {
            std::printf("failed to read the texels of %s\n", path);
            return nullptr;
        }
    }
    fp.reset();
    const std::size_t count = static_cast<std::size_t>(size->u) * static_cast<std::size_t>(size->v);
    to_host_order(texels, count);
    // Made only once the texels are in, so the failures above leave no texmap behind.
    gex_TEXMAP* texmap = gex_NewTexmap();
    gex_SetTexmapEdgeSize(texmap, size->u, size->v);
    gex_SetTexmapTexelSize(texmap, 32);
    gex_FlushTexmap(texmap);
    gex_TexmapTexels2D(texmap, texels, size->u, size->v, 4);
    std::printf("rzmRead %s %d returning 0x%x\n", path, bilinear,
                static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(texmap)));
    return texmap;
}

gex_node* gex_bilRead(const char* path) { return gex_rzmRead(path, 1); }

gex_node* gex_glmRead(const char* path) { return gex_rzmRead(path, previous_bilinear); }

namespace gex::load {
void reset_raw_texel_reads() { previous_bilinear = 0; }
}  // namespace gex::load
