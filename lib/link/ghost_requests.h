#pragma once
// The remote layer's requests other than the node twins: list and DCS-tree
// edits, morphs, texels, geometry text, vertices and connections, effects,
// articulations, tables, intersections, pixels, 2D display lists, drawing
// and the free-memory query. Each packs its record and hands it to the
// board session; node references go as the nodes' board handles (0 for a
// missing node), host addresses as host ids. A request the current build
// does not have sends nothing.
#include <cstdint>

#include "lib/core/gex2d_display.h"
#include "lib/core/nodes.h"

#include "lib/core/texture_model.h"
// Sent in the vertex headers.
extern float __geometry_scale_factor;
// Sent with every draw request.
extern std::int32_t __min_retraces;
// The last frame time sent with the last draw request.
extern std::int32_t __last_drawn_frame_time;
// Word 7 of the last intersection reply.
extern std::int32_t __sect_time;

// ---- Structure edits (no reply)

void ghost_gex_add_dcs_item(gex_DCS* dcs, gex_node* node);
void ghost_gex_remove_dcs_item(gex_DCS* dcs, gex_node* node);
// Name the list's owner; a list without owner warns and sends nothing.
void ghost_gex_add_list_item(gex_superlist* list, gex_node* node);
void ghost_gex_remove_list_item(gex_superlist* list, gex_node* node);
void ghost_gex_nest_dcs(gex_DCS* parent, gex_DCS* child);
void ghost_gex_link_dcs(gex_DCS* parent, gex_DCS* child);
void ghost_gex_prune_dcs(gex_DCS* parent, gex_DCS* child);
// soar, soarb, soarc: two 32-bit values sent as they are (nothing in the others).
void ghost_gex_morph_thing(gex_node* a, gex_node* b, gex_node* c, std::int32_t value1, std::int32_t value2);
// soard to soark: one float weight (nothing in the others).
void ghost_gex_morph_object(gex_node* a, gex_node* b, gex_node* c, float weight);

// ---- Bulk transfers (1 when the board's reply has the request's action)

// u x v texel words (1 to 65536; other sizes are refused with a message); a
// count that is not a multiple of 64 is padded with zero texels in its last
// block.
int ghost_gex_set_texmap_texels(gex_TEXMAP* texmap, const std::uint32_t* texels, int u, int v, int mode);
int ghost_gex_set_geometry_text(gex_GEOMETRY* geometry, const char* text, const float v1[3], const float v2[3],
                                const float v3[3]);
// `count` vertices of `floats_per_vertex` floats (1 to 63) from vertex
// `first`; other sizes and negative counts are refused with a message.
int ghost_gex_update_geometry_vertices(gex_GEOMETRY* geometry, const float* data, int first, int count,
                                       int floats_per_vertex);
// Fills `count` vertices (floats per vertex 1 to 62) into `dest`. A reply
// with another action ends the program; a reply of another length than
// asked for fills no more than its block (missing words read 0) and warns.
void ghost_gex_get_geometry_vertices(gex_GEOMETRY* geometry, float* dest, int first, int count,
                                     int floats_per_vertex);
// `count` items of `polysize` words; with `strip` set the items are strip
// indices (polysize 3 or 4, else fatal).
int ghost_gex_add_geometry_connections(gex_GEOMETRY* geometry, const std::int32_t* data, int count, int polysize,
                                       int strip);

// soard to soark only: whole block lists, each block starting with its link.
struct gex_vertex_block {
    gex_vertex_block* next = nullptr;
    std::uint32_t words[97] = {};  // with the link, a 392-byte record
};
struct gex_connection_block {
    gex_connection_block* next = nullptr;
    std::uint32_t words[65] = {};  // with the link, a 264-byte record
};
int ghost_gex_set_geometry_vertices(gex_GEOMETRY* geometry, const gex_vertex_block* vertices,
                                    const gex_connection_block* connections, std::int32_t word1, std::int32_t word2);

// ---- Effects, articulations, tables

void ghost_gex_sfx(std::int32_t effect_type, gex_DCS* dcs, const gex_MATRIX matrix);
void ghost_gex_kill_sfx(gex_DCS* dcs);
// The caller's 80-byte effect description, as twenty words.
void ghost_gex_install_sfx(const std::uint32_t description[20]);
// One record of `count` DCSs' articulation entries (by the kind in bits 24-27
// of each traversal word). A NULL DCS lists the entries and sends nothing;
// an unknown kind ends the program.
void ghost_gex_flush_articulations(gex_DCS* const* dcss, int count);
void ghost_gex_damagize(const std::int32_t words[5]);
void ghost_gex_geometrize(std::int32_t word1, std::int32_t word2);
// A 4096-byte table in 64 records, or NULL: the board's reset record.
void ghost_gex_random_table(const std::uint8_t* table);
void ghost_gex_gamma(const std::uint8_t table[256]);
// {property, value}: the board keeps its render state by property.
void ghost_gex_set_render_property(std::int32_t property, std::int32_t value);

// ---- Drawing

int ghost_gex_draw_scene(std::int32_t argument);
int ghost_gex_draw_scene_complete();
int ghost_gex_wait_draw_scene_complete();

// ---- Queries

struct gex_version_record {
    std::int32_t words[5] = {};  // byte offsets 12 and 16: the board's version 3, 0
    char text[300] = {};         // from byte offset 20
};
void ghost_gex_version(gex_version_record* record);
void ghost_gex_statistics(void* record);
// `count` pixel words from (x, y) on, 32 per request.
void ghost_gex_readpixels(std::uint32_t* dest, std::int32_t x, std::int32_t y, int count);
int ghost_gex_sect_vector(float x0, float y0, float z0, float x1, float y1, float z1, std::int32_t mask, float* x,
                          float* y, float* z, std::int32_t* r1, std::int32_t* r2, std::int32_t* r3);
int ghost_gex_sect_pixel(gex_VIEW* view, std::int32_t x, std::int32_t y, std::int32_t third, float* hx, float* hy,
                         float* hz, std::int32_t* r1, std::int32_t* r2, std::int32_t* r3);
void ghost_gex_set_sect_pixel(const std::int32_t words[4]);
int ghost_gex_free_memory();

// ---- 2D display lists

// Creates the list's twin; its handle lands in the first chunk's `remote`.
void ghost_gex_new_2d(gex2d_DISPLAY* first);
void ghost_gex_delete_2d(gex2d_DISPLAY* first);
void ghost_gex_flush_2d(const gex2d_DISPLAY* chunk, int first);

namespace gex {
// Puts the remote layer's globals back to their start values.
void reset_remote_layer();
}  // namespace gex
