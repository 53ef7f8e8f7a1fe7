/*
 * Gives each node type its starting state: gex_allocate_node makes the record, gex_initialiser_of
 * picks the matching function, and that function writes the defaults and empties the lists the
 * record carries. Defaults that differ between builds are chosen by older(), which asks for the
 * current build at each call. Two initialisers also touch library-wide state: views advance
 * total_views, and objects in older builds reset lod_transitions.
 */
#include "node_init.h"

#include <new>

#include "build_profile.h"
#include "library_globals.h"
#include "matrix.h"
#include "node_lists.h"

namespace {

bool older() { return gex::is_older(gex::current_build()); }

void set3(float* dst, float a, float b, float c) {
    dst[0] = a;
    dst[1] = b;
    dst[2] = c;
}

// Bounds of LODs and geogroups: 0, 0, 0, 1.0, 0, 0, 0, 1.0.
void init_bounds(float (&bounds)[4][2]) {
    // Index i becomes row i / 2, column i % 2: the 1.0 at index 3 goes to bounds[1][1] and the one
    // at index 7 to bounds[3][1].
    const float defaults[8] = {0, 0, 0, 1.0f, 0, 0, 0, 1.0f};
    for (int i = 0; i < 8; ++i) bounds[i / 2][i % 2] = defaults[i];
}

}  // namespace

// Each list gets the scene as its owner and becomes empty. Entries already in a list would be
// dropped without being freed, so this is for a fresh scene. The static_cast here and in the other
// initialisers is unchecked: the node must really be of the type the function fills.
void gex_init_scene(gex_node* node) {
    auto* scene = static_cast<gex_SCENE*>(node);
    init_superlist(scene, &scene->zones);
    init_superlist(scene, &scene->views);
    init_superlist(scene, &scene->dcss);
    init_superlist(scene, &scene->lights);
}

// -1 has all bits set, so the single bit of any view_id is contained in it.
void gex_init_zone(gex_node* node) { static_cast<gex_ZONE*>(node)->view_enable = -1; }

void gex_init_view(gex_node* node) {
    auto* view = static_cast<gex_VIEW*>(node);
    view->next_node = nullptr;
    view->dcs = nullptr;
    // Each view gets one bit, taken from the running count: total_views 0 gives 1, 5 gives 32, and
    // 32 wraps round to 1, so ids repeat after 32 views. The 1 is unsigned so that the shift can
    // reach bit 31.
    view->view_id = static_cast<std::int32_t>(1u << (total_views % 32));
    ++total_views;
    view->pipe = 0;
    view->x0 = -1.0f;
    view->y0 = -1.0f;
    view->x1 = 1.0f;
    view->y1 = 1.0f;
    view->zeye = 1.0f;
    view->x_size = 640.0f;
    view->y_size = 480.0f;
    view->hither_clip = 8.0f;
    view->yon_clip = 12000.0f;
    set3(view->back_color, 0.0f, 0.2f, 0.4f);
    // Only the switch depends on the build; the fog values themselves are not written here and
    // stay as allocated.
    view->fog_enable = older() ? 0 : 1;
    view->share_view = nullptr;
    view->display_2d = nullptr;
}

void gex_init_light(gex_node* node) {
    auto* light = static_cast<gex_LIGHT*>(node);
    light->next_node = nullptr;
    light->dcs = nullptr;
    light->light_type = gex_light_type_disable;
    // The older light layout has no word for lighting_mask, so there the field stays as allocated.
    if (!older()) light->lighting_mask = -1;
}

void gex_init_material(gex_node* node) {
    auto* m = static_cast<gex_MATERIAL*>(node);
    m->texture = nullptr;
    m->immunity = 3;
    m->ramp = nullptr;
    set3(m->emissive, 0, 0, 0);
    set3(m->ambient, 1.0f, 1.0f, 1.0f);
    set3(m->diffuse, 1.0f, 1.0f, 1.0f);
    set3(m->opacity, 1.0f, 1.0f, 1.0f);
    for (float& s : m->specular) s = 0.0f;
    m->dither = 0.0f;
}

void gex_init_texmap(gex_node* node) {
    auto* t = static_cast<gex_TEXMAP*>(node);
    t->texels.clear();
    t->u_size = t->v_size = 0;
    t->bits_per_texel = 0;
    t->alpha = 0;
}

void gex_init_texture(gex_node* node) {
    auto* t = static_cast<gex_TEXTURE*>(node);
    // All zero in every build; soar leaves `bitslice` as allocated, which is
    // zero here.
    t->texmap = nullptr;
    t->minify = t->magnify = t->alpha = 0;
    t->wrap_u = t->wrap_v = 0;
    t->detail = 0;
    t->u0 = t->v0 = 0.0f;
    t->rate_u = t->rate_v = 0.0f;
    t->animate_time = 0.0f;
    t->delta_size = t->delta_offs = 0;
    t->animate_behaviour = 0;
}

void gex_init_ramp(gex_node* node) {
    auto* r = static_cast<gex_RAMP*>(node);
    set3(r->color0, 0, 0, 0);
    set3(r->color1, 1.0f, 1.0f, 1.0f);
}

void gex_init_instance(gex_node* node) {
    auto* inst = static_cast<gex_INSTANCE*>(node);
    inst->next_node = nullptr;
    inst->dcs = nullptr;
    inst->intersectmode = 0;
    inst->visibility = older() ? 0 : 1;
    inst->object = nullptr;
    inst->forcelod = nullptr;
    inst->f_material = inst->b_material = nullptr;
}

void gex_init_object(gex_node* node) {
    auto* obj = static_cast<gex_OBJECT*>(node);
    init_superlist(obj, &obj->lod_list);
    set3(obj->lod_hot_spot, 0, 0, 0);
    // Both lod_ranges and lod_range are cleared whatever the build: the layout tables send the
    // array in soar and the single value in older builds.
    for (float& r : obj->lod_ranges) r = 0.0f;
    obj->lod_range = 0.0f;
    obj->lod_fade_range = 0.0f;
    obj->invalid_lods = 0;
    // lod_transitions is not part of the node: in older builds each object initialised sets the
    // whole shared table back to -1.
    if (older())
        for (float& t : lod_transitions) t = -1.0f;
}

void gex_init_lod(gex_node* node) {
    auto* lod = static_cast<gex_LOD*>(node);
    init_bounds(lod->bounds);
    lod->parent = nullptr;
    init_superlist(lod, &lod->geogroup_list);
    set3(lod->hot_spot, 0, 0, 0);
    // The older LOD layout carries these two words; soar's does not.
    if (older()) lod->switch_in = lod->switch_out = -1.0f;
}

void gex_init_geogroup(gex_node* node) {
    auto* g = static_cast<gex_GEOGROUP*>(node);
    init_bounds(g->bounds);
    g->parent = nullptr;
    g->draw_mode = 0;
    init_superlist(g, &g->geometry_list);
    g->f_material = g->b_material = nullptr;
    g->decal_offs = 0.0f;
    g->lock = 0;
}

void gex_init_geometry(gex_node* node) {
    auto* g = static_cast<gex_GEOMETRY*>(node);
    g->geometry_type = gex_geo_type_empty;
    g->vertex_type = gex_vertex_coord;
    g->num_vertices = 0;
    g->parent = nullptr;
    g->connections = nullptr;
    g->vertices = nullptr;
}

void gex_init_dcs(gex_node* node) {
    auto* dcs = static_cast<gex_DCS*>(node);
    dcs->nodes = nullptr;
    dcs->zone = nullptr;
    identity(dcs->matrix);
    dcs->traversal = 3;
    dcs->parent = dcs->sibling = dcs->child = nullptr;
    if (!older()) dcs->lighting_mask = -1;
}

// The nothrow form turns exhausted memory into NULL instead of an exception. Each case must create
// the very record type that the initialiser of the same type casts to, or defaults would be
// written through the wrong type.
gex_node* gex_allocate_node(gex_TYPE type) {
    switch (type) {
        case gex_type_scene: return new (std::nothrow) gex_SCENE;
        case gex_type_zones: return new (std::nothrow) gex_ZONE;
        case gex_type_view: return new (std::nothrow) gex_VIEW;
        case gex_type_instance: return new (std::nothrow) gex_INSTANCE;
        case gex_type_dcs: return new (std::nothrow) gex_DCS;
        case gex_type_light: return new (std::nothrow) gex_LIGHT;
        case gex_type_object: return new (std::nothrow) gex_OBJECT;
        case gex_type_lod: return new (std::nothrow) gex_LOD;
        case gex_type_geogroup: return new (std::nothrow) gex_GEOGROUP;
        case gex_type_geometry: return new (std::nothrow) gex_GEOMETRY;
        case gex_type_material: return new (std::nothrow) gex_MATERIAL;
        case gex_type_texture: return new (std::nothrow) gex_TEXTURE;
        case gex_type_texmap: return new (std::nothrow) gex_TEXMAP;
        case gex_type_ramp: return new (std::nothrow) gex_RAMP;
        default: return nullptr;
    }
}

// Covers the same types as gex_allocate_node; a type added to one switch needs its case in the
// other, or a record could exist with no defaults to give it.
gex_node_initialiser gex_initialiser_of(gex_TYPE type) {
    switch (type) {
        case gex_type_scene: return gex_init_scene;
        case gex_type_zones: return gex_init_zone;
        case gex_type_view: return gex_init_view;
        case gex_type_instance: return gex_init_instance;
        case gex_type_dcs: return gex_init_dcs;
        case gex_type_light: return gex_init_light;
        case gex_type_object: return gex_init_object;
        case gex_type_lod: return gex_init_lod;
        case gex_type_geogroup: return gex_init_geogroup;
        case gex_type_geometry: return gex_init_geometry;
        case gex_type_material: return gex_init_material;
        case gex_type_texture: return gex_init_texture;
        case gex_type_texmap: return gex_init_texmap;
        case gex_type_ramp: return gex_init_ramp;
        default: return nullptr;
    }
}
