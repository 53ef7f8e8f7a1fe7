/*
 * Creates, edits and deletes the nodes that describe how a surface looks. Setters pass through
 * usable, write the host copy and then call flush_on_set, which sends the node at once only in
 * update mode 2; getters read the host copy and do not flush. A material holds counted references
 * to a texture and a ramp, and a texture holds one to a texmap, so their deleters drop them.
 * Texels take their own path: they go to the board first and are stored on the node after that
 * succeeds.
 */
#include "lib94/api/materials.h"

#include <utility>

#include "lib94/link/ghost_requests.h"
#include "lib94/api/node_access.h"
#include "lib94/nodes/edition.h"

namespace gex94 {

using namespace api;

namespace {

void set_colour(float* field, float r, float g, float b) {
    field[0] = r;
    field[1] = g;
    field[2] = b;
}

void get_colour(const float* field, float* r, float* g, float* b) {
    put(r, field[0]);
    put(g, field[1]);
    put(b, field[2]);
}

// The pointer to member picks the colour, so one body serves the four plain colours. The array
// length is part of its type: specular, which has a fourth float, does not fit and has its own
// setter.
void set_material_colour(gex_MATERIAL* m, float (gex_MATERIAL::*field)[3], float r, float g, float b,
                         const char* message) {
    if (!usable(m, message)) return;
    set_colour(m->*field, r, g, b);
    flush_on_set(m);
}

// When usable refuses the node, the out arguments keep what they held, so a caller that may pass
// NULL should set them first.
void get_material_colour(gex_MATERIAL* m, float (gex_MATERIAL::*field)[3], float* r, float* g, float* b,
                         const char* message) {
    if (usable(m, message)) get_colour(m->*field, r, g, b);
}

}  // namespace

gex_MATERIAL* gex_NewMaterial() { return create_node<gex_MATERIAL>(gex94_type_material, gex_init_material); }

void gex_DeleteMaterial(gex_MATERIAL* material) {
    delete_node(material, "Attempt to delete NULL material\n", [](gex_node* node) {
        auto* m = static_cast<gex_MATERIAL*>(node);
        // The cast on nullptr is needed: move_reference deduces T from both arguments, and a bare
        // nullptr gives it no type.
        move_reference(m->ramp, static_cast<gex_RAMP*>(nullptr));
        move_reference(m->texture, static_cast<gex_TEXTURE*>(nullptr));
    });
}

void gex_SetMtlEmissive(gex_MATERIAL* m, float r, float g, float b) {
    set_material_colour(m, &gex_MATERIAL::emissive, r, g, b, "Attempt to SetMtlEmissive on NULL material\n");
}
void gex_SetMtlAmbient(gex_MATERIAL* m, float r, float g, float b) {
    set_material_colour(m, &gex_MATERIAL::ambient, r, g, b, "Attempt to SetMtlAmbient on NULL material\n");
}
void gex_SetMtlDiffuse(gex_MATERIAL* m, float r, float g, float b) {
    set_material_colour(m, &gex_MATERIAL::diffuse, r, g, b, "Attempt to SetMtlDiffuse on NULL material\n");
}
void gex_SetMtlOpacity(gex_MATERIAL* m, float r, float g, float b) {
    set_material_colour(m, &gex_MATERIAL::opacity, r, g, b, "Attempt to SetMtlOpacity on NULL material\n");
}
void gex_GetMtlEmissive(gex_MATERIAL* m, float* r, float* g, float* b) {
    get_material_colour(m, &gex_MATERIAL::emissive, r, g, b, "Attempt to GetMtlEmissive on NULL material\n");
}
void gex_GetMtlAmbient(gex_MATERIAL* m, float* r, float* g, float* b) {
    get_material_colour(m, &gex_MATERIAL::ambient, r, g, b, "Attempt to GetMtlAmbient on NULL material\n");
}
void gex_GetMtlDiffuse(gex_MATERIAL* m, float* r, float* g, float* b) {
    get_material_colour(m, &gex_MATERIAL::diffuse, r, g, b, "Attempt to GetMtlDiffuse on NULL material\n");
}
void gex_GetMtlOpacity(gex_MATERIAL* m, float* r, float* g, float* b) {
    get_material_colour(m, &gex_MATERIAL::opacity, r, g, b, "Attempt to GetMtlOpacity on NULL material\n");
}

void gex_SetMtlSpecular(gex_MATERIAL* m, float r, float g, float b, float power) {
    if (!usable(m, "Attempt to SetMtlSpecular on NULL material\n")) return;
    set_colour(m->specular, r, g, b);
    m->specular[3] = power;
    flush_on_set(m);
}

void gex_GetMtlSpecular(gex_MATERIAL* m, float* r, float* g, float* b, float* power) {
    if (!usable(m, "Attempt to GetMtlSpecular on NULL material\n")) return;
    get_colour(m->specular, r, g, b);
    put(power, m->specular[3]);
}

void gex_SetMaterialTexture(gex_MATERIAL* m, gex_TEXTURE* texture) {
    if (!usable(m, "Attempt to SetMaterialTexture on NULL mtl\n")) return;
    // A NULL texture just detaches the old one, as move_reference takes no reference on NULL.
    move_reference(m->texture, texture);
    flush_on_set(m);
}

// NULL means either no texture or a refused call. The reference count is not raised, so the
// pointer is only borrowed from the material.
gex_TEXTURE* gex_GetMaterialTexture(gex_MATERIAL* m) {
    return usable(m, "Attempt to GetMaterialTexture on NULL mtl\n") ? m->texture : nullptr;
}

gex_TEXMAP* gex_NewTexmap() { return create_node<gex_TEXMAP>(gex94_type_texmap, gex_init_texmap); }

void gex_DeleteTexmap(gex_TEXMAP* texmap) { delete_node(texmap, "Attempt to delete NULL texmap\n", nullptr); }

// Runs whatever the OK flag says.
int gex_SetTexmapTexels(gex_TEXMAP* texmap, std::vector<std::uint32_t> texels, int u_size, int v_size, int mode) {
    if (!texmap) {
        gex_latch_error("Attempt to SetTexmapTexels on NULL texmap\n");
        return 0;
    }
    unhide(texmap);
    // Swapping with an empty temporary releases the old buffer's memory, which clear() would not
    // promise. It comes before the checks, so a refused call has already lost the old texels.
    std::vector<std::uint32_t>().swap(texmap->texels);
    // Never more texels than the buffer holds reach the board.
    const long long wanted = static_cast<long long>(u_size) * v_size;
    // The product is formed in 64 bits: 65536 by 65536 is 4294967296, which a 32-bit int cannot
    // hold. The tests run left to right, so 64 by 64 with 4000 texels (4096 wanted) stops before
    // the request is made.
    if (u_size < 0 || v_size < 0 || wanted > static_cast<long long>(texels.size()) ||
        set_texmap_texels(texmap, texels.data(), u_size, v_size, mode) != 1) {
        gex_latch_error("Failed to perform remote set_texmap_texels\n");
        return 0;
    }
    texmap->texels = std::move(texels);
    texmap->u_size = u_size;
    texmap->v_size = v_size;
    flush_on_set(texmap);
    return 1;
}

gex_TEXTURE* gex_NewTexture() { return create_node<gex_TEXTURE>(gex94_type_texture, gex_init_texture); }

void gex_DeleteTexture(gex_TEXTURE* texture) {
    delete_node(texture, "Attempt to delete NULL texture\n", [](gex_node* node) {
        move_reference(static_cast<gex_TEXTURE*>(node)->texmap, static_cast<gex_TEXMAP*>(nullptr));
    });
}

gex_RAMP* gex_NewRamp() {
    // Tested first, so an edition without ramps gets NULL with no error latched here; callers must
    // check the pointer.
    if (!has_ramps(current_edition())) return nullptr;
    return create_node<gex_RAMP>(gex94_type_ramp, gex_init_ramp);
}

void gex_DeleteRamp(gex_RAMP* ramp) { delete_node(ramp, "Attempt to delete NULL ramp\n", nullptr); }

void gex_SetRampColors(gex_RAMP* ramp, float r0, float g0, float b0, float r1, float g1, float b1) {
    if (!usable(ramp, "Attempt to SetRampColors on NULL ramp\n")) return;
    set_colour(ramp->color0, r0, g0, b0);
    set_colour(ramp->color1, r1, g1, b1);
    flush_on_set(ramp);
}

void gex_GetRampColors(gex_RAMP* ramp, float* r0, float* g0, float* b0, float* r1, float* g1, float* b1) {
    if (!usable(ramp, "Attempt to GetRampColors on NULL ramp\n")) return;
    get_colour(ramp->color0, r0, g0, b0);
    get_colour(ramp->color1, r1, g1, b1);
}

}  // namespace gex94
