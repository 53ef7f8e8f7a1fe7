#pragma once
// The board requests of the 1994 library beyond node twins and structure
// edits: morph, texels, geometry blocks, drawing, and the queries that the
// board link answers itself.
#include <cstdint>

#include "lib94/nodes/nodes.h"

namespace gex94 {

constexpr int texels_per_record = 64;
constexpr int max_texels = 65536;
constexpr int texel_header_bytes = 32;  // 20 filled
constexpr int vertex_header_bytes = 20;

void __gex_morph_object(gex_OBJECT* result, gex_OBJECT* from, gex_OBJECT* to, float weight);

// Sends u × v texels in records of 64, the last one padded with zero texels,
// and waits for the reply: 1 when it came with action 23. A map of fewer than
// 1 or more than 65536 texels is refused (0, nothing sent).
int set_texmap_texels(gex_TEXMAP* texmap, const std::uint32_t* texels, int u, int v, int mode);

// Sends the geometry's vertex and connection block chains; 1 when the reply
// came with action 22.
int set_geometry_vertices(gex_GEOMETRY* geometry, const gex_VERTBLOCK* vertices, const gex_CONNBLOCK* connections,
                          std::int32_t word3, std::int32_t word4);

void ghost_gex_draw_scene(std::int32_t argument);
int ghost_gex_draw_scene_complete();
// Waits for the last draw's acknowledgement; returns at once when it is in.
int ghost_gex_wait_draw_scene_complete();

// The version record: filled by the library and, from byte 12 on, by the link.
struct s_gex94version {
    std::int32_t first_word = 0;
    std::int32_t lib_major = 0;
    std::int32_t lib_minor = 0;
    std::int32_t board_major = 0;
    std::int32_t board_minor = 0;
    char text[256] = {};
};
void ghost_gex_version(s_gex94version* record);

struct s_gex94statistics {
    float values[7] = {};
};
void ghost_gex_statistics(s_gex94statistics* record);

void ghost_gex_readpixels();
int ghost_gex_sect_vector();
int ghost_gex_sect_pixel();

// Edition L only: action 24 with the two words and the 16 floats.
void ghost_gex_send_matrix_block(std::int32_t word1, std::int32_t word2, const gex_MATRIX matrix);
void gex_SendMatrixBlock(std::int32_t word1, std::int32_t word2, const gex_MATRIX matrix);

}  // namespace gex94
