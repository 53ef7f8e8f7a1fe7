/*
 * Declares calls that take host nodes, lists or raw tables, plus scalar and array globals shared
 * by each file that includes it; storage for them is defined elsewhere.
 */
#pragma once
// The board requests that the board-family extensions send (the remote layer
// builds them).
#include <cstdint>

#include "nodes.h"

int ghost_gex_flush_articulations(gex_DCS** list, int count);
void ghost_gex_install_sfx(const std::int32_t* description);
void ghost_gex_kill_sfx(gex_DCS* dcs);
void ghost_gex_damagize(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e);
void ghost_gex_geometrize(std::int32_t a, std::int32_t b);
// The signature carries no length, so caller and callee must agree on the table's size.
void ghost_gex_random_table(const std::uint8_t* table);
void ghost_gex_gamma(const std::uint8_t* table);
std::int32_t ghost_gex_free_memory();
void ghost_gex_set_sect_pixel(std::int32_t x, std::int32_t y, std::int32_t range, std::int32_t mask);
int ghost_gex_draw_scene(std::int32_t argument);
void ghost_gex_morph_thing(gex_node* a, gex_node* b, gex_node* c, std::int32_t w1, std::int32_t w2);
// Takes u x v packed texel words; gex_UpdateTexmapTexels2D calls it when first + count equals u *
// v, so at 4096 for a 64 x 64 map.
int ghost_gex_set_texmap_texels(gex_TEXMAP* texmap, const std::uint32_t* texels, int u, int v, int mode);
int gex_WaitSceneComplete();
int gex_FlushNode(gex_node* node);

extern float __geometry_scale_factor;
extern int __min_retraces;
extern std::int32_t __last_frame_time;
extern std::int32_t __last_frame_inst;
// The definition must keep exactly three elements to match this type.
extern std::int32_t __last_frame_sect[3];
extern std::int32_t __last_frame_dcs;
extern std::int32_t __last_frame_geogroup;
extern std::int32_t __last_frame_geom;
