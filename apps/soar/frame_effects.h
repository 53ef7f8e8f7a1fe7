#pragma once
// What the scene file switches on and what runs after every drawn frame:
// the moving things along their splines (one articulation batch), the paged
// texture, the turning 2D overlay and the intersection marker.
#include <cstdint>
#include <memory>
#include <vector>

#include "apps/soar/loadscn.h"
#include "lib/core/display_2d.h"
#include "lib/core/nodes.h"

namespace soar {

// The 256 x 256 map of 4-byte texels that PAGE and AUTOPAGE read, and the
// 64 x 64 page that the paging sends.
constexpr std::size_t big_map_bytes = 262144;
constexpr std::size_t small_map_bytes = 16384;
constexpr int page_tiles = 32;

// What the scene file switched on, kept between frames.
struct SceneEffects {
    std::vector<std::uint8_t> big_map;  // empty: no paging
    std::vector<std::uint8_t> small_map;
    int big_map_index = 0;
    gex_TEXTURE* small_page = nullptr;
    gex_TEXMAP* small_page_map = nullptr;
    bool sect_vector = false;
    float sect_vec_x0 = 0, sect_vec_y0 = 0, sect_vec_z0 = 0;
    float sect_vec_x1 = 0, sect_vec_y1 = 0, sect_vec_z1 = 0;
    float sect_scale = 0;
    gex_DCS* sect_marker_d = nullptr;
    gex_INSTANCE* sect_marker_i = nullptr;
    gex2d_DISPLAY* rotate_me = nullptr;
    gex2d_DISPLAY* overlay[4] = {};  // the lists of the 2D test, kept for the program's life
    // Frames executed (the loader's own count, apart from the viewer's).
    std::int32_t frames = 0;
    // The DCSs moved in a frame, sent in one batch; ends with null.
    std::vector<gex_DCS*> moving_stuff;
    // Every moving thing read (they live as long as the program).
    std::vector<std::unique_ptr<cheesy_scene>> things;
    // The object of the last object-placing line.
    gex_OBJECT* current_object = nullptr;
};

SceneEffects& scene_effects();
void reset_scene_effects();

// A map of 4-byte texels as the board's words (little-endian, as the PC
// handed its buffer over).
std::vector<std::uint32_t> texel_words(const std::vector<std::uint8_t>& bytes);

// One frame's effects after the draw.
void execute(cheesy_scene* list);
void page_texture();
void twoD_rotate(gex2d_DISPLAY* list);
void test_twoD(gex_VIEW* view);

}  // namespace soar
