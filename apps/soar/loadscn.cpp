/*
 * Reads a scene file as a stream of keywords and carries each one out at once, creating nodes and
 * changing views, textures and materials. SceneReader::read() takes a token, matches it for the
 * current build and passes it to keyword(), whose actions take their arguments from the same
 * scanner. Lines therefore act in file order, and an object-placing line sets the current object
 * that later damage, punch, geometrize, wireframe and readback lines work on. Moving things are
 * linked into a list that load_cheesy_scene() returns for execute() to walk each frame. Effects
 * that last beyond loading are stored in scene_effects().
 */
#include "loadscn.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>

#include "apps/soar/camera.h"
#include "apps/soar/dos_text.h"
#include "apps/soar/frame_effects.h"
#include "apps/soar/scene_keywords.h"
#include "apps/soar/scene_library.h"
#include "apps/soar/scene_scanner.h"
#include "apps/soar/startgex.h"
#include "apps/soar/viewer_state.h"
#include "lib/core/gex_qtv.h"
#include "lib/core/library_queries.h"
#include "lib/core/matrix.h"
#include "lib/core/node_registry.h"
#include "lib/core/properties.h"
#include "lib/core/scene.h"
#include "lib/link/gex_host.h"
#include "platform/c_file.h"
#include "platform/dos_path.h"
#include "apps/soar/fatal.h"

namespace soar {

namespace {

constexpr std::int32_t all_ones = -1;

// For log lines, where a missing node is printed as 0.
unsigned id(const gex_node* node) { return node ? node->host_id : 0; }


// Roll about z, pitch about x, yaw about y, then scale and translate.
void pose_dcs(gex_DCS* dcs, float sx, float sy, float sz, float x, float y, float z, float pitch, float yaw,
              float roll) {
    // Starts from the identity because each later call builds on the matrix already there. The
    // order is the one execute() uses for moving things, so the same angles mean the same pose in
    // both; change them together.
    gex_IdMatrixDCS(dcs);
    gex_RotateDCS(dcs, roll, 2);
    gex_RotateDCS(dcs, pitch, 0);
    gex_RotateDCS(dcs, yaw, 1);
    gex_ScaleDCS(dcs, sx, sy, sz);
    gex_TranslateDCS(dcs, x, y, z);
}

// Mode 0 with mask 0 is what the balls of the intersection test pass; the other callers give a
// mode and all bits. The instance still has to be flushed afterwards, which flush_placed() does.
void show_object(gex_INSTANCE* instance, gex_OBJECT* object, std::int32_t intersect_mode, std::int32_t mask) {
    gex_SetInstanceObject(instance, object);
    gex_SetInstanceIntersect(instance, intersect_mode);
    gex_SetInstanceSectMask(instance, mask);
    gex_SetInstanceVisibility(instance, 1);
}

// Hangs the instance on the DCS, puts the DCS in the zone and the scene.
void place_in_scene(gex_DCS* dcs, gex_INSTANCE* instance) {
    attach_instance(dcs, instance);
    // Uses the viewer's zone as it is now, so the zone must be set before a scene is loaded.
    gex_SetDCSZone(dcs, viewer().zone);
    gex_AddDCSToScene(dcs);
}

// Comes last in every placement, after settings such as the reorient axes or the ignore-geometry
// flag, so that one flush covers them all.
void flush_placed(gex_DCS* dcs, gex_INSTANCE* instance) {
    gex_FlushDCS(dcs);
    gex_FlushInstance(instance);
}

// Both views get the same change.
template <typename F>
void for_views(F&& change) {
    const ViewerState& v = viewer();
    for (gex_VIEW* view : {v.eye, v.rye}) {
        // Either view may be absent; the change and the flush are then skipped for that one only.
        if (!view) continue;
        change(view);
        gex_FLushView(view);
    }
}

// The LODs, geogroups and geometries of the current object.
template <typename F>
void for_geogroups(F&& visit) {
    gex_OBJECT* object = scene_effects().current_object;
    if (!object) return;
    // Each walk stops at the first index that gives null, so no count is needed.
    for (int l = 0; gex_LOD* lod = gex_GetObjectLod(object, l); ++l)
        for (int g = 0; gex_GEOGROUP* gg = gex_GetLodGeogroup(lod, g); ++g) visit(gg);
}

// The number n passed to the visitor starts again at 0 in each geogroup, so it does not identify a
// geometry within the whole object.
template <typename F>
void for_geometries(F&& visit) {
    for_geogroups([&](gex_GEOGROUP* gg) {
        for (int n = 0; gex_GEOMETRY* geometry = gex_GetGeogroupGeometry(gg, n); ++n) visit(geometry, n);
    });
}

// DAMAGE and PUNCH work on this one geogroup only, the first of the first LOD, while the walks
// above reach them all. Null when there is no current object or it has no LOD.
gex_GEOGROUP* first_geogroup() {
    if (!scene_effects().current_object) return nullptr;
    gex_LOD* lod = gex_GetObjectLod(scene_effects().current_object, 0);
    return lod ? gex_GetLodGeogroup(lod, 0) : nullptr;
}

// The whole file, or as much as it holds, into a zero-filled buffer.
bool read_big_map(const std::string& file) {
    platform::CFile in(platform::dos_fopen(file.c_str(), "rb"));
    // On failure the map stays as it was, including one read by an earlier line.
    if (!in) return false;
    std::vector<std::uint8_t>& map = scene_effects().big_map;
    if (map.empty()) map.assign(big_map_bytes, 0);
    const std::size_t got = std::fread(map.data(), 1, big_map_bytes, in.get());
    // Clears what a longer earlier file may have left behind. A file of 200000 bytes leaves 62144
    // zero bytes at the end; anything past 262144 bytes is not read.
    std::fill(map.begin() + static_cast<std::ptrdiff_t>(got), map.end(), 0);
    return true;
}

// Copies the bit pattern and does not convert the number: 1.0f becomes 0x3F800000, not 1.
std::int32_t float_bits(float f) {
    std::int32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// One pass over one scene text. The scanner is shared by the keyword loop and the actions, so an
// action must take exactly the arguments of its line; one too few or too many, and the loop would
// read an argument as a keyword or swallow the next keyword.
class SceneReader {
public:
    explicit SceneReader(std::string text) : scanner_(std::move(text)) {}

    cheesy_scene* read();

private:
    // The actions; each reads its own arguments.
    void keyword(Keyword k, ArgumentReader& a);
    void place_static(ArgumentReader& a, bool per_axis_scale, bool no_view_matrix);
    void billboard(ArgumentReader& a);
    void dynamic(ArgumentReader& a);
    void fairy(ArgumentReader& a);
    void light(ArgumentReader& a, gex_LIGHT_TYPE type);
    void specialfx(ArgumentReader& a);
    void page(ArgumentReader& a, bool once);
    void sectvect(ArgumentReader& a);
    void readback();

    // A DCS and an instance, fatal with `failure` when either is missing;
    // then the named object, which becomes the current object.
    struct Placed {
        gex_DCS* dcs;
        gex_INSTANCE* instance;
        gex_OBJECT* object;
    };
    Placed new_placement(const std::string& name, const std::string& failure);

    cheesy_scene* new_thing(gex_DCS* dcs, const std::string& spline_file, float scale, float t0, float dt);

    SceneScanner scanner_;
    // Newest thing first. The pointer does not own anything; scene_effects().things does.
    cheesy_scene* head_ = nullptr;
};

cheesy_scene* SceneReader::read() {
    // Done before the first keyword, so that even an object named on the first line is looked up
    // with the default paths set.
    set_default_search_paths();
    while (std::optional<std::string> token = scanner_.next_token()) {
        // Pushes out what the last line printed, so the log is complete up to this point if the
        // next keyword ends the program.
        std::fflush(stdout);
        const std::optional<Keyword> k = match_keyword(*token, gex::current_build());
        // Ends the load on an unknown word, since without knowing its arguments there is no
        // telling where the next keyword begins. The match depends on the build, so a word may be
        // known in one and not in another.
        if (!k) fatal("Huh, dont understand " + *token + "\n");
        if (*k == Keyword::end) break;
        ArgumentReader a(scanner_);
        keyword(*k, a);
    }
    return head_;
}

// Only the DCS and the instance are checked here. The object is passed on as load_object() gave
// it, and if it is null, later lines that work on the current object do nothing.
SceneReader::Placed SceneReader::new_placement(const std::string& name, const std::string& failure) {
    Placed p{gex_NewDCS(), gex_NewInstance(), nullptr};
    if (!p.dcs || !p.instance) fatal(failure);
    std::fflush(stdout);
    p.object = load_object(name.c_str());
    scene_effects().current_object = p.object;
    return p;
}

// Serves three keywords: STATIC with one scale for all axes, SSTATIC with three, and NOVIEWMATRIX
// with one. After the name the line holds the scales, the position, then pitch, yaw and roll, so 7
// numbers or, for SSTATIC, 9.
void SceneReader::place_static(ArgumentReader& a, bool per_axis_scale, bool no_view_matrix) {
    const std::string name = a.s();
    const Placed p = new_placement(name, "gex_NewObject() returned NULL\n");
    float sx = a.f();
    // Only the chosen branch is evaluated, so with a single scale no further argument is taken
    // from the text.
    float sy = per_axis_scale ? a.f() : sx;
    float sz = per_axis_scale ? a.f() : sx;
    // Declarators are evaluated from left to right, which keeps the arguments in file order. Calls
    // of a.f() written directly as function arguments would have no fixed order.
    const float x = a.f(), y = a.f(), z = a.f();
    const float pitch = a.f(), yaw = a.f(), roll = a.f();
    if (no_view_matrix) {
        // Sets no intersect mode or mask, unlike show_object(), so the instance keeps those that
        // gex_NewInstance() gave it.
        gex_SetInstanceObject(p.instance, p.object);
        gex_SetInstanceVisibility(p.instance, 1);
        gex_SetDCSTraversal(p.dcs, 7);
    } else {
        show_object(p.instance, p.object, gex_isect_mode_geometry, all_ones);
    }
    pose_dcs(p.dcs, sx, sy, sz, x, y, z, pitch, yaw, roll);
    place_in_scene(p.dcs, p.instance);
    flush_placed(p.dcs, p.instance);
}

// Reads a single scale and a position but no angles. It also differs from a static object in using
// the geogroup intersect mode.
void SceneReader::billboard(ArgumentReader& a) {
    const std::string name = a.s();
    std::printf("load object %s\n", name.c_str());
    const Placed p = new_placement(name, "gex_NewObject() returned NULL\n");
    const float scale = a.f();
    const float x = a.f(), y = a.f(), z = a.f();
    show_object(p.instance, p.object, gex_isect_mode_geogroup, all_ones);
    gex_IdMatrixDCS(p.dcs);
    gex_ScaleDCS(p.dcs, scale, scale, scale);
    gex_TranslateDCS(p.dcs, x, y, z);
    place_in_scene(p.dcs, p.instance);
    gex_SetDCSReorientAxes(p.dcs, 2);
    flush_placed(p.dcs, p.instance);
}

cheesy_scene* SceneReader::new_thing(gex_DCS* dcs, const std::string& spline_file, float scale, float t0, float dt) {
    auto thing = std::make_unique<cheesy_scene>();
    thing->dcs = dcs;
    // When the spline gives no ring, p stays null and execute() passes over the thing, so it is in
    // the scene but does not move.
    thing->ring = init_splines(spline_file.c_str());
    thing->p = thing->ring ? thing->ring->first() : nullptr;
    thing->scale = scale;
    thing->t = t0;
    thing->dt = dt;
    // Links at the front, so a file that names A, B and C yields the list C, B, A.
    thing->next = head_;
    head_ = thing.get();
    // Hands the thing over to its owner. Moving the unique_ptr does not move the object, so head_
    // and the `next` pointers stay valid even when the vector grows.
    scene_effects().things.push_back(std::move(thing));
    return head_;
}

// Gives no pose here: position and angles come from the spline when execute() runs. The scale goes
// into the thing, because execute() resets the matrix each frame and needs it again.
void SceneReader::dynamic(ArgumentReader& a) {
    const std::string name = a.s();
    const Placed p = new_placement(name, "Failed to load object from file " + name + "\n");
    const float scale = a.f();
    const std::string spline_file = a.s();
    const float t0 = a.f(), dt = a.f();
    show_object(p.instance, p.object, gex_isect_mode_geometry, all_ones);
    new_thing(p.dcs, spline_file, scale, t0, dt);
    place_in_scene(p.dcs, p.instance);
    gex_SetDCSIgnoreGeo(p.dcs, 1);
    flush_placed(p.dcs, p.instance);
}

// A point light that moves along a spline, with no instance and no object, so the current object
// stays that of an earlier line. The DCS is added to the scene without being given the viewer's
// zone.
void SceneReader::fairy(ArgumentReader& a) {
    const std::string spline_file = a.s();
    const float r = a.f(), g = a.f(), b = a.f();
    const float radius1 = a.f(), radius2 = a.f();
    const float t0 = a.f(), dt = a.f();
    gex_DCS* dcs = gex_NewDCS();
    gex_LIGHT* light = gex_NewLight();
    gex_SetLightType(light, gex_light_type_point);
    gex_SetLightColor(light, r, g, b);
    gex_SetLightDCS(light, dcs);
    gex_SetLightRadii(light, radius1, radius2);
    gex_FlushDCS(dcs);
    gex_AddDCSToScene(dcs);
    gex_FlushLight(light);
    // Scale 1 leaves the matrix unscaled when execute() poses this DCS like any other moving
    // thing.
    new_thing(dcs, spline_file, 1.0f, t0, dt);
}

// The number of arguments depends on the type: 3 for ambient (colour), 6 for directional (colour
// and angles), 8 for point (colour, position and two radii).
void SceneReader::light(ArgumentReader& a, gex_LIGHT_TYPE type) {
    const float r = a.f(), g = a.f(), b = a.f();
    // A light that has a place gets its DCS first, as FAIRY's does.
    gex_DCS* dcs = type == gex_light_type_ambient ? nullptr : gex_NewDCS();
    gex_LIGHT* light = gex_NewLight();
    gex_SetLightType(light, type);
    gex_SetLightColor(light, r, g, b);
    // An ambient light has neither place nor direction, so it is complete after its colour.
    if (!dcs) {
        gex_FlushLight(light);
        return;
    }
    gex_SetLightDCS(light, dcs);
    gex_IdMatrixDCS(dcs);
    if (type == gex_light_type_directional) {
        const float pitch = a.f(), yaw = a.f(), roll = a.f();
        // Same turning order as pose_dcs(): roll, pitch, yaw.
        gex_RotateDCS(dcs, roll, 2);
        gex_RotateDCS(dcs, pitch, 0);
        gex_RotateDCS(dcs, yaw, 1);
    } else {
        const float x = a.f(), y = a.f(), z = a.f();
        const float radius1 = a.f(), radius2 = a.f();
        gex_SetLightRadii(light, radius1, radius2);
        gex_TranslateDCS(dcs, x, y, z);
    }
    gex_FlushDCS(dcs);
    gex_AddDCSToScene(dcs);
    gex_FlushLight(light);
}

// The line holds 16 arguments: effect, texture name, a word, 11 floats and 2 integers. All are
// read before the texture is looked up, so the scanner is in step whatever the lookup gives.
void SceneReader::specialfx(ArgumentReader& a) {
    const std::int32_t effect = a.d();
    const std::string name = a.s();
    const std::int32_t word = a.d();
    float values[11];
    for (float& v : values) v = a.f();
    const std::int32_t c = a.d(), e = a.d();
    gex_TEXTURE* texture = lookup_texture(name.c_str());
    // Without the texture the effect is installed on no texture (handle 0).
    if (!texture) std::printf("Couldnt find texture for sfx\n");
    std::int32_t words[13];
    // The effect takes one array of 13 integers, so the floats go in as bit patterns in words 0 to
    // 10 and the two integers unchanged in 11 and 12.
    for (int i = 0; i < 11; ++i) words[i] = float_bits(values[i]);
    words[11] = c;
    words[12] = e;
    gex_install_sfx(effect, texture, word, 0, words);
    std::printf("install sfx %d %s %d %f %d\n", effect, name.c_str(), word, values[9], c);
}

// With `once` false, sets up paging that page_texture() continues tile by tile each frame; with
// `once` true, sends the whole map now and keeps no copy. Both forms read into the same big map,
// so a later line replaces the data of an earlier one.
void SceneReader::page(ArgumentReader& a, bool once) {
    const std::string texture_name = a.s();
    const std::string file = a.s();
    std::printf(once ? "auto page texture %s with file %s\n" : "page texture %s with file %s\n", texture_name.c_str(),
                file.c_str());
    gex_TEXTURE* texture = lookup_texture(texture_name.c_str());
    gex_TEXMAP* texmap = texture ? gex_GetTextureTexmap(texture) : nullptr;
    if (!once) {
        // Stored before the check, so a PAGE line whose texture or map is not found leaves a null
        // map, and page_texture() then does nothing.
        scene_effects().small_page = texture;
        scene_effects().small_page_map = texmap;
        if (!texture || !texmap) return;
        if (!read_big_map(file)) return;
        // The zero fill matters because page_texture() writes only the left half of each page
        // line; the right half keeps these zeros.
        if (scene_effects().small_map.empty()) scene_effects().small_map.assign(small_map_bytes, 0);
        std::printf("Have read big map into memory\n");
        return;
    }
    // One shot: nothing is sent without the texture's map and the file.
    if (!texture || !texmap) return;
    if (!read_big_map(file)) return;
    scene_effects().small_page = texture;
    scene_effects().small_page_map = texmap;
    std::printf("Have read big map into memory\n");
    const std::vector<std::uint32_t> texels = texel_words(scene_effects().big_map);
    gex_SFXTexels2D(texmap, texels.data());
    std::printf("Have gone sfx_texels_2d\n");
    // An empty big map is what tells page_texture() to do nothing. As the buffer is shared, this
    // also stops paging begun by an earlier PAGE line.
    scene_effects().big_map.clear();
    scene_effects().big_map.shrink_to_fit();
    std::printf("Have gone free(big_map)\n");
}

void SceneReader::sectvect(ArgumentReader& a) {
    SceneEffects& s = scene_effects();
    // The comma operator evaluates from left to right, so the six numbers are taken in file order.
    s.sect_vec_x0 = a.f(), s.sect_vec_y0 = a.f(), s.sect_vec_z0 = a.f();
    s.sect_vec_x1 = a.f(), s.sect_vec_y1 = a.f(), s.sect_vec_z1 = a.f();
    s.sect_scale = a.f();
    std::printf("sect vector {%g,%g,%g} to {%g,%g,%g} scale %g\n", s.sect_vec_x0, s.sect_vec_y0, s.sect_vec_z0,
                s.sect_vec_x1, s.sect_vec_y1, s.sect_vec_z1, s.sect_scale);
    // A ball at each end, and the marker that shows the hit.
    auto ball = [&](bool required, float scale, float x, float y, float z) -> std::pair<gex_DCS*, gex_INSTANCE*> {
        gex_DCS* dcs = gex_NewDCS();
        gex_INSTANCE* instance = gex_NewInstance();
        if (!dcs || !instance) {
            // The first ball and the marker are required; the ball at the far end may be missing,
            // and its result is not used.
            if (required) fatal("gex_NewObject() returned NULL\n");
            return {nullptr, nullptr};
        }
        gex_OBJECT* object = load_object("ball");
        // The ball becomes the current object, so a WIREFRAME or GEOMETRIZE line after this one
        // works on it and not on the object placed before.
        s.current_object = object;
        // Mode 0 and mask 0 share no bit with the all-ones mask that execute() casts the vector
        // with.
        show_object(instance, object, 0, 0);
        gex_IdMatrixDCS(dcs);
        gex_ScaleDCS(dcs, scale, scale, scale);
        gex_TranslateDCS(dcs, x, y, z);
        place_in_scene(dcs, instance);
        flush_placed(dcs, instance);
        return {dcs, instance};
    };
    ball(true, s.sect_scale, s.sect_vec_x0, s.sect_vec_y0, s.sect_vec_z0);
    ball(false, s.sect_scale, s.sect_vec_x1, s.sect_vec_y1, s.sect_vec_z1);
    // The marker begins at the far end at scale 1; execute() gives it a new pose each frame,
    // scaled by sect_scale when there is a hit.
    std::tie(s.sect_marker_d, s.sect_marker_i) = ball(true, 1.0f, s.sect_vec_x1, s.sect_vec_y1, s.sect_vec_z1);
    // Set last, because execute() uses the marker's DCS without a check as soon as this is true.
    s.sect_vector = true;
}

// Reads the vertices of each geometry of the current object and writes the same values back, 20
// times over, so the data should look unchanged afterwards.
void SceneReader::readback() {
    std::printf("Readback test....\n");
    for_geometries([](gex_GEOMETRY* geometry, int) {
        std::printf("OK, testing redback and replace on geometry...\n");
        const int n = gex_GetGeometryNumVertices(geometry);
        std::printf("Geometry 0x%x has %d vertices\n", id(geometry), n);
        // Leaves only this geometry's visit; the walk goes on to the next one.
        if (n <= 0) return;
        // Room for every float the vertex layout carries.
        const int floats = gex_floats_per_vertex(gex_GetGeometryVertexType(geometry));
        // Both factors are widened before multiplying, so the product is formed in size_t. With 4
        // vertices of 8 floats the buffer holds 32; a layout that reports no floats is given one
        // per vertex.
        std::vector<float> buffer(static_cast<std::size_t>(n) * static_cast<std::size_t>(floats > 0 ? floats : 1));
        for (int i = 0; i < 20; ++i) {
            std::printf("Iteration %d - read the vertices!!!\n", i);
            gex_GetGeometryVertices(geometry, buffer.data(), 0, n);
            std::printf(".. and write them back\n");
            gex_UpdateGeometryVertices(geometry, buffer.data(), 0, n);
        }
    });
}

// Carries out one keyword. Each case reads all its arguments before any lookup that may fail, so a
// missing texture or material costs only a message and the next keyword is still found. Changes to
// a texture, material, ramp or geogroup are followed by a flush of that node.
void SceneReader::keyword(Keyword k, ArgumentReader& a) {
    ViewerState& v = viewer();
    switch (k) {
        case Keyword::fog: {
            // The file gives the distances before the colour, while gex_SetViewFog() takes the
            // colour first.
            const float fog_near = a.f(), fog_far = a.f(), r = a.f(), g = a.f(), b = a.f();
            std::printf("fog %f, %f  %f, %f, %f\n", fog_near, fog_far, r, g, b);
            for_views([&](gex_VIEW* view) { gex_SetViewFog(view, 5, r, g, b, fog_near, fog_far); });
            break;
        }
        case Keyword::geometry: {
            const std::string dir = a.s();
            add_geometry_path(dir.c_str());
            std::printf("added %s to USER geometry search path\n", dir.c_str());
            break;
        }
        case Keyword::texture: {
            const std::string dir = a.s();
            add_texture_path(dir.c_str());
            std::printf("added %s to USER texture search path\n", dir.c_str());
            break;
        }
        case Keyword::material: {
            const std::string dir = a.s();
            add_material_path(dir.c_str());
            std::printf("added %s to USER material search path\n", dir.c_str());
            break;
        }
        case Keyword::backgnd: {
            const float r = a.f(), g = a.f(), b = a.f();
            std::printf("set background %f, %f, %f\n", r, g, b);
            for_views([&](gex_VIEW* view) { gex_SetViewBackGround(view, r, g, b); });
            break;
        }
        case Keyword::start: {
            const float x = a.f(), y = a.f(), z = a.f(), pitch = a.f(), yaw = a.f(), roll = a.f();
            set_start_position_kbd(x, y, z, pitch, yaw, roll);
            break;
        }
        case Keyword::keyrate: {
            const float spin = a.f(), speed = a.f();
            set_keyrate_kbd(spin, speed);
            break;
        }
        case Keyword::static_object: place_static(a, false, false); break;
        case Keyword::sstatic: place_static(a, true, false); break;
        case Keyword::noviewmatrix: place_static(a, false, true); break;
        case Keyword::billboard: billboard(a); break;
        case Keyword::dynamic: dynamic(a); break;
        case Keyword::fairy: fairy(a); break;
        case Keyword::ambient: light(a, gex_light_type_ambient); break;
        case Keyword::light: light(a, gex_light_type_directional); break;
        case Keyword::pointlight: light(a, gex_light_type_point); break;
        case Keyword::scroll: {
            const std::string name = a.s();
            const float u0 = a.f(), v0 = a.f(), rate_u = a.f(), rate_v = a.f();
            if (gex_TEXTURE* texture = lookup_texture(name.c_str())) {
                gex_SetTextureScroll(texture, u0, v0, rate_u, rate_v);
                gex_FlushTexture(texture);
                std::printf("Scroll texture %s\n", name.c_str());
            } else {
                std::printf("Couldnt find texture %s to scroll it\n", name.c_str());
            }
            break;
        }
        case Keyword::fakesize: {
            const std::string name = a.s();
            const std::int32_t size = a.d(), offset = a.d();
            if (gex_TEXTURE* texture = lookup_texture(name.c_str())) {
                gex_FakeTextureSize(texture, size, offset);
                gex_FlushTexture(texture);
                std::printf("Faketexturesize texture %s d_size %d d_offs %d\n", name.c_str(), size, offset);
            } else {
                std::printf("Couldnt find texture %s to fakesize it\n", name.c_str());
            }
            break;
        }
        case Keyword::clip: {
            // Kept in the viewer as well as set on the views, so the viewer's own values agree
            // with what is shown.
            v.near_clip = a.f();
            v.far_clip = a.f();
            for_views([&](gex_VIEW* view) { gex_SetViewClipPlanes(view, v.near_clip, v.far_clip); });
            break;
        }
        case Keyword::geomscale: gex_SetGeomScaleFactor(a.f()); break;
        case Keyword::dither: {
            const std::string name = a.s();
            const float z = a.f();
            if (gex_MATERIAL* material = lookup_material(name.c_str())) {
                std::printf("Dither material %s %f\n", name.c_str(), z);
                gex_SetMaterialDitherZ(material, z);
                gex_FlushMaterial(material);
            } else {
                std::printf("Couldnt find material %s to dither it\n", name.c_str());
            }
            break;
        }
        case Keyword::immune: {
            const std::string name = a.s();
            const std::int32_t immunity = a.d();
            if (gex_MATERIAL* material = lookup_material(name.c_str())) {
                std::printf("Immunize material %s %d\n", name.c_str(), immunity);
                gex_SetMaterialFogImmunity(material, immunity);
                gex_FlushMaterial(material);
            } else {
                std::printf("Couldnt find material %s to immunize it\n", name.c_str());
            }
            break;
        }
        case Keyword::viewangle: {
            const float degrees = a.f();
            std::printf("viewangle = %f\n", degrees);
            // Half the angle, turned into radians. The angle should lie between 0 and 180 degrees,
            // both excluded, as 1 / t is used below.
            const float t = std::tan(degrees * 0.5f * std::numbers::pi_v<float> / 180.0f);
            std::printf("tan half viewangle = %f\n", t);
            for_views([&](gex_VIEW* view) {
                float x0, y0, x1, y1, zeye;
                gex_GetViewProjection(view, &x0, &y0, &x1, &y1, &zeye);
                // The window is left as it was and only the eye distance changes, which gives the
                // wanted angle for a window reaching 1 from its centre. 90 degrees gives t = 1 and
                // distance 1; 60 degrees gives t of about 0.577 and distance of about 1.732.
                gex_SetViewProjection(view, x0, y0, x1, y1, 1.0f / t);
            });
            break;
        }
        case Keyword::retrace: {
            const std::int32_t count = a.d();
            std::printf("minimum retraces per frame = %d\n", count);
            gex_SetMinRetraces(count);
            break;
        }
        case Keyword::specialfx: specialfx(a); break;
        case Keyword::ramp: {
            const std::string name = a.s();
            float c[6];
            for (float& x : c) x = a.f();
            gex_RAMP* ramp = gex_NewRamp();
            gex_SetRampComponents(ramp, c[0], c[1], c[2], c[3], c[4], c[5]);
            // The ramp is flushed before the material that will refer to it. It is created even
            // when the material turns out not to exist.
            gex_FlushRamp(ramp);
            if (gex_MATERIAL* material = lookup_material(name.c_str())) {
                gex_SetmaterialRamp(material, ramp);
                gex_FlushMaterial(material);
                std::printf("Ramp material %s\n", name.c_str());
            } else {
                std::printf("Couldnt find material %s to ramp it\n", name.c_str());
            }
            break;
        }
        case Keyword::damage: {
            const std::string name = a.s();
            gex_MATERIAL* material = lookup_material(name.c_str());
            // The message and the break come before the geogroup is looked for; with a material
            // but no current object, the line prints its name and changes nothing.
            if (!material) {
                std::printf("Couldnt find material %s to damage with\n", name.c_str());
                break;
            }
            std::printf("Damage with material %s\n", name.c_str());
            if (gex_GEOGROUP* gg = first_geogroup()) {
                std::printf("Doing the damage\n");
                gex_Damagize(gg, material);
            }
            break;
        }
        case Keyword::punch:
            std::printf("Punch\n");
            if (gex_GEOGROUP* gg = first_geogroup()) {
                std::printf("Doing the damage\n");
                gex_Punchize(gg);
            }
            break;
        case Keyword::geometrize: {
            const std::int32_t value = a.x();
            std::printf("Geometrize 0x%x\n", static_cast<unsigned>(value));
            for_geometries([&](gex_GEOMETRY* geometry, int n) {
                std::printf("Doing the geometrize on geometry number %d to 0x%x\n", n, static_cast<unsigned>(value));
                gex_Geometrize(geometry, value);
            });
            break;
        }
        case Keyword::wireframe:
            std::printf("Wireframe\n");
            // Reaches every LOD of the current object, so the look stays the same when the level
            // of detail changes.
            for_geogroups([](gex_GEOGROUP* gg) {
                gex_SetGeogroupWireframe(gg, 1);
                gex_FlushGeogroup(gg);
            });
            break;
        case Keyword::page: page(a, false); break;
        case Keyword::sectvect: sectvect(a); break;
        case Keyword::autopage: page(a, true); break;
        // The overlay is attached to the eye view only, not to both as with for_views().
        case Keyword::twod: test_twoD(v.eye); break;
        case Keyword::readback:
            // The argument has to be taken even so, or the loop would try it as the next keyword.
            a.x();  // read, not used
            readback();
            break;
        case Keyword::hash_comment:
        // The scanner itself moves past the comment; no arguments are read for it.
        case Keyword::slash_comment: scanner_.skip_comment(); break;
        // read() leaves its loop on this keyword before calling here, so there is nothing to do.
        case Keyword::end: break;
    }
}

}  // namespace

// Loads a scene into the viewer's current zone and views, which must be set up beforehand. Returns
// the moving things, newest first, or null when the scene has none. A scene file that does not
// open ends the program.
cheesy_scene* load_cheesy_scene(const char* file) {
    platform::CFile in(platform::dos_fopen(file, "r"));
    if (!in) fatal("couldnt open scene file\n");
    const ViewerState& v = viewer();
    if (gex::is_older(gex::current_build()))
        std::fprintf(stderr, "load cheesy_scene, zone=0x%x remote=0x%x\n", id(v.zone), v.zone ? v.zone->remote : 0);
    else
        std::fprintf(stderr, "load scene, zone=0x%x\n", id(v.zone));
    std::fflush(stderr);
    SceneReader reader(read_dos_text(in.get()));
    // The whole text is already in memory, so the scene file is closed before its lines start
    // opening object, spline and map files.
    in.reset();
    cheesy_scene* list = reader.read();
    std::fprintf(stderr, "hey, read the scene\n");
    std::fflush(stderr);
    // The list outlives the reader because its things belong to scene_effects(); it stays valid
    // until reset_scene_effects() is called.
    return list;
}

}  // namespace soar
