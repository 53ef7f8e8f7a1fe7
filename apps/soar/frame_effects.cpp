/*
 * Advances the scene's effects by one frame for each call of execute(). Things on splines are
 * posed and sent first, in every build; the soar build then pages the texture, rewrites the
 * overlay's matrix and moves the intersection marker. The functions share the single `effects`
 * object, which the scene loader fills through scene_effects() and whose frame count sets the
 * overlay's angle. An effect that was not switched on is skipped by testing its flag, pointer or
 * buffer. test_twoD() builds the overlay once, and twoD_rotate() later changes only one small list
 * inside it.
 */
#include "frame_effects.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "apps/soar/viewer_state.h"
#include "lib/core/build_profile.h"
#include "lib/core/gex_qtv.h"
#include "lib/core/library_queries.h"
#include "lib/core/matrix.h"
#include "lib/core/node_registry.h"
#include "lib/core/properties.h"
#include "lib/link/gex_host.h"

namespace soar {

namespace {

SceneEffects effects;

// As an intersection mask this has every bit set, so it shares bits with every mask except 0.
constexpr std::int32_t all_ones = -1;

}  // namespace

SceneEffects& scene_effects() { return effects; }

std::vector<std::uint32_t> texel_words(const std::vector<std::uint8_t>& bytes) {
    // Up to three bytes left over at the end, too few for a texel, are dropped.
    std::vector<std::uint32_t> words(bytes.size() / 4);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::uint8_t* b = bytes.data() + i * 4;
        // The top byte is widened before the shift, since as a signed int a value of 128 or more
        // would reach the sign bit. Bytes 1, 2, 3, 4 give 0x04030201.
        words[i] = b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t(b[3]) << 24);
    }
    return words;
}
// Destroys the owned things too, so a list returned by the loader must not be passed to execute()
// after this. Pointers to board nodes are only forgotten, not deleted.
void reset_scene_effects() { effects = SceneEffects{}; }

void execute(cheesy_scene* list) {
    SceneEffects& s = effects;
    s.moving_stuff.clear();
    for (cheesy_scene* thing = list; thing; thing = thing->next) {
        cntl_point* k = thing->p;
        // A thing without a control point, such as one whose spline gave no ring, is left out of
        // the batch and keeps its last pose.
        if (!k) continue;
        const float t = thing->t;
        // Position and angles are taken at the present t, before walk_spline() replaces the point
        // and updates t, so the first frame shows the starting t from the scene file.
        const float x = eval(k->x_pos_cubic, t), y = eval(k->y_pos_cubic, t), z = eval(k->z_pos_cubic, t);
        const float ax = eval(k->x_rot_cubic, t), ay = eval(k->y_rot_cubic, t), az = eval(k->z_rot_cubic, t);
        thing->p = walk_spline(k, &thing->t, thing->dt);
        // The pose is rebuilt from the identity each frame; without this the turns and moves of
        // earlier frames would add up. The scale has to be applied again for the same reason.
        gex_IdMatrixDCS(thing->dcs);
        gex_RotateDCS(thing->dcs, az, 2);
        gex_RotateDCS(thing->dcs, ax, 0);
        gex_RotateDCS(thing->dcs, ay, 1);
        gex_ScaleDCS(thing->dcs, thing->scale, thing->scale, thing->scale);
        gex_TranslateDCS(thing->dcs, x, y, z);
        s.moving_stuff.push_back(thing->dcs);
    }
    s.moving_stuff.push_back(nullptr);
    gex_FlushDCSArticulations(s.moving_stuff.data());

    if (gex::current_build() == gex::Build::soar) {
        page_texture();
        if (s.rotate_me) twoD_rotate(s.rotate_me);
        if (s.sect_vector) {
            ViewerState& v = viewer();
            float hx = 0, hy = 0, hz = 0;
            std::int32_t dcs = 0, gg = 0, geom = 0;
            const std::int32_t inst = gex_SectVector(s.sect_vec_x0, s.sect_vec_y0, s.sect_vec_z0, s.sect_vec_x1,
                                                     s.sect_vec_y1, s.sect_vec_z1, all_ones, &hx, &hy, &hz, &dcs, &gg,
                                                     &geom);
            // The board names what it hit by host id.
            v.sect_inst = static_cast<gex_INSTANCE*>(gex::node_from_id(std::uint32_t(inst), gex_type_instance));
            v.sect_dcs = static_cast<gex_DCS*>(gex::node_from_id(std::uint32_t(dcs), gex_type_dcs));
            v.sect_gg = static_cast<gex_GEOGROUP*>(gex::node_from_id(std::uint32_t(gg), gex_type_geogroup));
            v.sect_geom = static_cast<gex_GEOMETRY*>(gex::node_from_id(std::uint32_t(geom), gex_type_geometry));
            // The marker also starts from the identity, because the hit point is an absolute
            // position and not a step from the last one.
            gex_IdMatrixDCS(s.sect_marker_d);
            if (v.sect_inst) {
                gex_ScaleDCS(s.sect_marker_d, s.sect_scale, s.sect_scale, s.sect_scale);
                gex_TranslateDCS(s.sect_marker_d, hx, hy, hz);
            } else {
                // With no instance found, the marker is not hidden but moved 20,000,000 units
                // along z.
                gex_TranslateDCS(s.sect_marker_d, 0, 0, 20000000.0f);
            }
            gex_FlushDCS(s.sect_marker_d);
        }
    }
    // Counted in every build, after the overlay has used the old value, so the first frame turns
    // by angle 0.
    ++s.frames;
}

void page_texture() {
    SceneEffects& s = effects;
    if (s.big_map.empty() || s.small_map.empty() || !s.small_page_map) return;
    const int i = s.big_map_index;
    // Tiles are 32 texels (128 bytes) wide and 64 lines (65536 bytes) high, 8 across and 4 down.
    // Tile 10 starts at 2 * 128 + 1 * 65536 = 65792; tile 31 ends exactly at byte 262144.
    const std::uint8_t* source = s.big_map.data() + (i % 8) * 128 + (i / 8) * 65536;
    std::uint8_t* row = s.small_map.data();
    // The source steps by a big-map line of 1024 bytes and the target by a page line of 256. Only
    // the left 128 bytes of each page line are written.
    for (int r = 0; r < 64; ++r, source += 1024, row += 256) std::memcpy(row, source, 128);
    const std::vector<std::uint32_t> texels = texel_words(s.small_map);
    gex_TexmapTexels2D(s.small_page_map, texels.data(), 64, 64, 4);
    s.big_map_index = (s.big_map_index + 1) % page_tiles;
}

void twoD_rotate(gex2d_DISPLAY* list) {
    // The count runs 0 to 255 and back to 0 over 512 frames: 255 and 256 both give 255, and 511
    // gives 0. The overlay thus turns one way and then returns.
    int k = effects.frames % 512;
    if (k > 255) k = 511 - k;
    const float s = static_cast<float>(k) / 255.1f;
    // Eases the turn in and out, with zero slope at both ends. For k = 128, s is about 0.502 and e
    // about 0.503, close to half a turn.
    const float e = 3 * s * s - 2 * s * s * s;
    const float angle = 2 * std::numbers::pi_v<float> * e;
    const float c = std::cos(angle), sn = std::sin(angle);
    const gex2d_MATRIX matrix = {c, sn, -sn, c, 0, 0};
    gex2d_OpenDisplayList(list, 1);
    gex2d_AddConcatMatrix(list, matrix, 0);
    gex2d_CloseDisplayList(list);
    gex2d_FlushDisplayList(list);
}

namespace {

// The first corner is given again as a fifth point, since the polyline does not need to end where
// it began.
void polyline_square(gex2d_DISPLAY* list, float h) {
    gex2d_AddOpenPolyline(list);
    gex2d_AddPoint(list, -h, -h);
    gex2d_AddPoint(list, h, -h);
    gex2d_AddPoint(list, h, h);
    gex2d_AddPoint(list, -h, h);
    gex2d_AddPoint(list, -h, -h);
    gex2d_AddClosePolyline(list);
}

// Steps of 0.05 with the middle left out. The bars drawn at these places run from -0.1 to 0.1, so
// the two sets form the arms of a cross around an open centre.
constexpr float ladder[12] = {-0.35f, -0.3f, -0.25f, -0.2f, -0.15f, -0.1f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.35f};

}  // namespace

void test_twoD(gex_VIEW* view) {
    gex2d_DISPLAY* a = effects.overlay[0] = gex2d_NewDisplayList();
    gex2d_DISPLAY* b = effects.overlay[1] = gex2d_NewDisplayList();
    gex2d_DISPLAY* c = effects.overlay[2] = gex2d_NewDisplayList();
    gex2d_DISPLAY* d = effects.overlay[3] = gex2d_NewDisplayList();
    effects.rotate_me = gex2d_NewDisplayList();

    gex2d_OpenDisplayList(a, 1);
    gex2d_MATRIX identity;
    gex2d_IdMatrix(identity);
    gex2d_AddSetmatrix(a, identity);
    gex2d_AddFullScreenClipRegion(a);
    // Lists b, c and d are called here before they are filled, so all of them are completed below
    // before any of the four is flushed.
    gex2d_AddCallDisplayList(a, b);
    gex2d_AddCallDisplayList(a, c);
    gex2d_AddClearClipRegion(a);
    gex2d_AddOpenClipPolygon(a);
    gex2d_AddPoint(a, -0.3f, -0.3f);
    gex2d_AddPoint(a, 0.3f, -0.3f);
    gex2d_AddPoint(a, 0.3f, 0.3f);
    gex2d_AddPoint(a, -0.3f, 0.3f);
    gex2d_AddCloseClipPolygon(a, 1);
    gex2d_AddSetColor(a, 0.2f, 0.4f, 0.9f);
    gex2d_AddCircle(a, 0, 0, 0.3f);
    gex2d_AddCallDisplayList(a, d);
    gex2d_CloseDisplayList(a);

    gex2d_OpenDisplayList(b, 1);
    gex2d_AddPushState(b);
    gex2d_AddSetColor(b, 0, 1, 0);
    gex2d_AddCircle(b, 0, 0, 0.2f);
    gex2d_AddPopState(b);
    gex2d_CloseDisplayList(b);

    gex2d_OpenDisplayList(c, 1);
    gex2d_AddPushState(c);
    gex2d_AddSetColor(c, 1, 0, 0);
    gex2d_AddCircle(c, 0, 0, 0.1f);
    polyline_square(c, 0.3f);
    gex2d_AddPopState(c);
    gex2d_CloseDisplayList(c);

    gex2d_OpenDisplayList(d, 1);
    gex2d_AddPushState(d);
    gex2d_AddSetColor(d, 0, 0, 1);
    polyline_square(d, 0.2f);
    // The call sits after the square and before the bars, so the matrix is issued between them. As
    // d only calls this list, twoD_rotate() can rewrite it without rebuilding d.
    gex2d_AddCallDisplayList(d, effects.rotate_me);
    gex2d_AddSetColor(d, 0.9f, 0, 0.9f);
    gex2d_AddOpenLines(d);
    for (float y : ladder) {
        gex2d_AddPoint(d, -0.1f, y);
        gex2d_AddPoint(d, 0.1f, y);
    }
    gex2d_AddCloseLines(d);
    gex2d_AddSetColor(d, 0.9f, 0.9f, 0.9f);
    gex2d_AddOpenLines(d);
    for (float x : ladder) {
        gex2d_AddPoint(d, x, -0.1f);
        gex2d_AddPoint(d, x, 0.1f);
    }
    gex2d_AddCloseLines(d);
    gex2d_AddSetColor(d, 0, 0.5f, 0.5f);
    gex2d_AddCircle(d, -0.2f, -0.2f, 0.06f);
    gex2d_AddCircle(d, 0.2f, -0.2f, 0.06f);
    gex2d_AddCircle(d, -0.2f, 0.2f, 0.06f);
    gex2d_AddCircle(d, 0.2f, 0.2f, 0.06f);
    gex2d_AddPopState(d);
    gex2d_CloseDisplayList(d);

    // Fills and flushes the turning list first, so it has contents before the lists that lead to
    // it are flushed.
    twoD_rotate(effects.rotate_me);
    for (gex2d_DISPLAY* list : {a, b, c, d}) gex2d_FlushDisplayList(list);
    gex2d_SetViewDisplayList(view, a);
    gex_FLushView(view);
}

}  // namespace soar
