/*
 * Gives fresh nodes their defaults, and holds the scene record and the release of geometry blocks.
 * initialiser_of maps a type code to the function that new_node is to run before the first flush.
 * The initialisers cast without a check and overwrite pointers and list heads without freeing what
 * they held, so they suit only a new node of the matching type. Fields they leave out keep the 0
 * of their member initialisers.
 */
#include "lib94/nodes/node_init.h"

#include "lib94/nodes/node_lists.h"

namespace gex94 {
namespace {

// Both corners become the origin, with w (elements 3 and 7) set to 1.
void bounds_default(float (&bounds)[8]) {
    for (float& b : bounds) b = 0.0f;
    bounds[3] = 1.0f;
    bounds[7] = 1.0f;
}

void set3(float (&v)[3], float a, float b, float c) {
    v[0] = a;
    v[1] = b;
    v[2] = c;
}

}  // namespace

// Both lists start empty but without an owner until gex_init_scene runs.
gex_SCENE the_scene;

// Also run by the geometry's destructor. Pointers to vertices or connections inside the blocks
// dangle afterwards.
void free_geometry_blocks(s_gex94geometry* geometry) {
    for (gex_VERTBLOCK* b = geometry->vertices; b;) {
        // Read before the delete, since the link is inside the block being freed.
        gex_VERTBLOCK* next = b->next;
        delete b;
        b = next;
    }
    geometry->vertices = nullptr;
    for (gex_CONNBLOCK* b = geometry->connections; b;) {
        gex_CONNBLOCK* next = b->next;
        delete b;
        b = next;
    }
    // With both links null, a second call, such as the destructor's after an explicit one, finds
    // nothing to free.
    geometry->connections = nullptr;
}

void gex_init_scene() {
    // Clearing must come first: init_superlist only nulls the links, so entries still in the lists
    // would leak.
    clear_superlist(&the_scene.zone_list);
    clear_superlist(&the_scene.view_list);
    init_superlist(&the_scene, &the_scene.zone_list);
    init_superlist(&the_scene, &the_scene.view_list);
}

// The parameter is a pointer to the caller's rows, so this writes the caller's matrix in place.
void identity(gex_MATRIX matrix) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) matrix[r][c] = r == c ? 1.0f : 0.0f;
}

void gex_init_zone(gex_node* node) {
    auto* z = static_cast<gex_ZONE*>(node);
    z->root_dcs = nullptr;
    z->lmodel = nullptr;
    z->enable = 1;
}

void gex_init_view(gex_node* node) {
    auto* v = static_cast<gex_VIEW*>(node);
    identity(v->matrix);
    v->view_word = 1;
    // The window spans -1 to 1 both ways. Sizes, clip distances, background and fog are not set
    // here and stay 0.
    v->x0 = -1.0f;
    v->y0 = -1.0f;
    v->x1 = 1.0f;
    v->y1 = 1.0f;
    v->zeye = 1.0f;
    init_superlist(v, &v->zone_list);
}

void gex_init_instance(gex_node* node) {
    auto* i = static_cast<gex_INSTANCE*>(node);
    i->dcs = nullptr;
    i->billboard = 0;
    i->intersect = 1;
    i->object = nullptr;
    i->forcelod = nullptr;
    i->f_material = i->b_material = nullptr;
    i->f_texture = i->b_texture = nullptr;
}

void gex_init_dcs(gex_node* node) {
    auto* d = static_cast<gex_DCS*>(node);
    d->node = nullptr;
    identity(d->matrix);
    // 3 = 1 + 2: node and subtree are both enabled.
    d->traversal = 3;
    d->dcs_word = 0;
    d->back = d->sibling = d->child = nullptr;
}

void gex_init_lmodel(gex_node* node) {
    auto* m = static_cast<gex_LMODEL*>(node);
    init_superlist(m, &m->light_list);
}

void gex_init_light(gex_node* node) {
    auto* l = static_cast<gex_LIGHT*>(node);
    l->dcs = nullptr;
    // Colour, radius and umbra are left at 0.
    l->light_type = 1;
}

void gex_init_object(gex_node* node) {
    auto* o = static_cast<gex_OBJECT*>(node);
    init_superlist(o, &o->lod_list);
}

void gex_init_lod(gex_node* node) {
    auto* l = static_cast<gex_LOD*>(node);
    bounds_default(l->bounds);
    l->parent = nullptr;
    init_superlist(l, &l->geogroup_list);
    // Set explicitly because the member default is 0, not -1.
    l->switch_in = -1.0f;
    l->switch_out = -1.0f;
}

void gex_init_geogroup(gex_node* node) {
    auto* g = static_cast<gex_GEOGROUP*>(node);
    bounds_default(g->bounds);
    g->parent = nullptr;
    init_superlist(g, &g->geometry_list);
    g->f_material = g->b_material = nullptr;
}

void gex_init_geometry(gex_node* node) {
    auto* g = static_cast<gex_GEOMETRY*>(node);
    g->geometry_type = 1;
    g->parent = nullptr;
    // Null marks the chains as empty; free_geometry_blocks depends on it to end its loops.
    g->connections = nullptr;
    g->vertices = nullptr;
}

void gex_init_material(gex_node* node) {
    auto* m = static_cast<gex_MATERIAL*>(node);
    m->texture = nullptr;
    // Ambient and diffuse get only their first component; emissive is not set and stays 0.
    set3(m->ambient, 1.0f, 0.0f, 0.0f);
    set3(m->diffuse, 1.0f, 0.0f, 0.0f);
    set3(m->opacity, 1.0f, 1.0f, 1.0f);
    for (float& s : m->specular) s = 0.0f;
    m->ramp = nullptr;
}

void gex_init_texmap(gex_node* node) {
    auto* t = static_cast<gex_TEXMAP*>(node);
    t->texels.clear();
    t->u_size = t->v_size = 0;
    t->bits_per_texel = 0;
}

void gex_init_texture(gex_node* node) {
    auto* t = static_cast<gex_TEXTURE*>(node);
    t->texmap = nullptr;
    t->minify = t->magnify = t->alpha = 0;
    t->wrap_u = t->wrap_v = 0;
    t->detail = 0;
    t->u0 = t->v0 = 0.0f;
    t->rate_u = t->rate_v = 0.0f;
    t->word_84 = t->word_88 = 0;
}

void gex_init_ramp(gex_node* node) {
    auto* r = static_cast<gex_RAMP*>(node);
    set3(r->color0, 0.0f, 0.0f, 0.0f);
    // The upper end stays just below 1.
    set3(r->color1, 0.999f, 0.999f, 0.999f);
}

void gex_init_filepath(gex_node* node) {
    auto* f = static_cast<gex_FILEPATH*>(node);
    // No owner: these lists belong to a local-only node, so there is no board handle to name.
    init_superlist(nullptr, &f->path_list);
    init_superlist(nullptr, &f->extn_list);
}

// The path is the caller's string, so the node neither copies nor frees it.
void gex_init_pathitem(gex_node* node) { static_cast<gex_PATHITEM*>(node)->path = nullptr; }

void gex_init_extnitem(gex_node* node) {
    auto* e = static_cast<gex_EXTNITEM*>(node);
    e->extn = nullptr;
    e->load_func = nullptr;
}

void gex_init_nameentry(gex_node* node) {
    auto* n = static_cast<gex_NAMEENTRY*>(node);
    n->name.clear();
    n->named_node = nullptr;
}

// This pairing is what makes the unchecked casts above valid. The int parameter lets codes outside
// the enum, such as 0 or 20, come in; they give null, which a caller must test before calling.
gex_node_init initialiser_of(int code) {
    switch (code) {
    case gex94_type_zone: return gex_init_zone;
    case gex94_type_view: return gex_init_view;
    case gex94_type_instance: return gex_init_instance;
    case gex94_type_dcs: return gex_init_dcs;
    case gex94_type_lmodel: return gex_init_lmodel;
    case gex94_type_light: return gex_init_light;
    case gex94_type_object: return gex_init_object;
    case gex94_type_lod: return gex_init_lod;
    case gex94_type_geogroup: return gex_init_geogroup;
    case gex94_type_geometry: return gex_init_geometry;
    case gex94_type_material: return gex_init_material;
    case gex94_type_texmap: return gex_init_texmap;
    case gex94_type_texture: return gex_init_texture;
    case gex94_type_ramp: return gex_init_ramp;
    case gex94_type_filepath: return gex_init_filepath;
    case gex94_type_pathitem: return gex_init_pathitem;
    case gex94_type_extnitem: return gex_init_extnitem;
    case gex94_type_nameentry: return gex_init_nameentry;
    default: return nullptr;
    }
}

}  // namespace gex94
