/*
 * Loads a raw texel file into a texture map. The file's length alone picks the edges from a fixed
 * table, the texels are gathered in a local vector, and the map is written only at the end. A load
 * that fails therefore leaves the map's earlier texels and sizes as they were.
 */
#include "lib94/reader/rzm_read.h"

#include <array>
#include <cstdio>
#include <memory>
#include <new>

#include "lib94/nodes/edition.h"
#include "platform/dos_path.h"

namespace gex94 {

namespace {

struct rzm_edge {
    long bytes;
    int u, v;
};

// Each size is u * v * 4 bytes, as in 128 * 64 * 4 = 32768; a new row must keep to this, or the
// buffer and the file no longer match.
constexpr std::array<rzm_edge, 4> rzm_edges = {{
    {16384, 64, 64},
    {32768, 128, 64},  // edition L only
    {65536, 128, 128},
    {262144, 256, 256},
}};

// A multiple of 4, so that no texel is split between two full pieces.
constexpr std::size_t piece_bytes = 8192;

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

const rzm_edge* edge_of(long bytes) {
    for (const rzm_edge& e : rzm_edges) {
        if (e.bytes != bytes) continue;
        if (e.bytes == 32768 && current_edition() != Edition::L) return nullptr;
        return &e;
    }
    return nullptr;
}

}  // namespace

int load_rzm(gex_TEXMAP* texmap, const char* path) {
    std::unique_ptr<std::FILE, file_closer> file(path ? platform::dos_fopen(path, "rb") : nullptr);
    if (!file) {
        std::printf("failed to open file %s\n", path ? path : "(null)");
        return 0;
    }
    // Stays -1 when the seek fails; no row has that size, so the file is then refused below.
    long bytes = -1;
    if (std::fseek(file.get(), 0, SEEK_END) == 0) bytes = std::ftell(file.get());
    std::rewind(file.get());
    const rzm_edge* edge = edge_of(bytes);
    if (!edge) {
        std::printf("Bad texture file size 0x%lx\n", static_cast<unsigned long>(bytes));
        return 0;
    }
    if (!texmap) return 0;
    // Each texture map gets a buffer of its own, so that loading the next map
    // cannot change the texels of this one.
    std::vector<std::uint32_t> texels;
    try {
        texels.assign(static_cast<std::size_t>(edge->u) * static_cast<std::size_t>(edge->v), 0);
    } catch (const std::bad_alloc&) {
        std::printf("Failed to malloc space for texels in map %s\n", path);
        return 0;
    }
    unsigned char piece[piece_bytes];
    std::size_t texel = 0;
    for (;;) {
        const std::size_t got = std::fread(piece, 1, piece_bytes, file.get());
        // The lowest byte comes first whatever the host's byte order: 01 02 03 04 gives
        // 0x04030201. The bound on texel keeps a file that has grown since it was measured from
        // running past the buffer.
        for (std::size_t i = 0; i + 4 <= got && texel < texels.size(); i += 4)
            texels[texel++] = static_cast<std::uint32_t>(piece[i]) | static_cast<std::uint32_t>(piece[i + 1]) << 8 |
                              static_cast<std::uint32_t>(piece[i + 2]) << 16 |
                              static_cast<std::uint32_t>(piece[i + 3]) << 24;
        if (got < piece_bytes) break;
    }
    texmap->texels = std::move(texels);
    texmap->u_size = edge->u;
    texmap->v_size = edge->v;
    return 1;
}

}  // namespace gex94
