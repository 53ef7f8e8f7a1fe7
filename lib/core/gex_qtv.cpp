/*
 * Sets fields of scene nodes and sends nodes, effects and queries to the board through the
 * ghost_gex calls. The node setters change only the host copy and leave the clean mark as it is;
 * gex_TouchNode clears that mark, and gex_FlushNodes then sends the node. DCS articulations have
 * their own path, which packs several nodes into one request. Pixel intersection takes two steps:
 * one call posts the pixel, and a later call with the same pixel reads the last-frame globals.
 */
#include "gex_qtv.h"

#include <bit>
#include <cstdio>
#include <vector>

#include "node_registry.h"
#include "platform/exit.h"
#include "lib/link/gex_host.h"
#include "lib/link/ghost_requests.h"
#include "lib/link/hyl_comms.h"
#include "lib/link/record_protocol.h"
#include "scene.h"
#include "warn.h"

// The pixel of the latest intersection request, compared by gex_RapidSectPixel. The start value
// -1, -1 makes a first query at any other pixel send a request.
float sectx = -1.0f;
float secty = -1.0f;

namespace {

// The articulation kind sits in bits 24 to 27 of the traversal word, under the mask 0x0F000000,
// and shares that word with the flag bits.
constexpr std::int32_t articulation_shift = 24;
constexpr std::int32_t articulation_mask = 15 << articulation_shift;

// The batching's budget per kind is what the remote layer puts in a record.
static_assert(gex_articulation_cost(0) == hyl::articulation_entry_words(0));
static_assert(gex_articulation_cost(1) == hyl::articulation_entry_words(1));
static_assert(gex_articulation_cost(4) == hyl::articulation_entry_words(4));
// The limit is divided by four to compare it in 32-bit words; a full budget plus one more word
// must fit in a record.
static_assert(1 + gex_articulation_budget <= hyl::articulation_record_limit / 4);

// A NULL node becomes handle 0, so callers can pass optional nodes straight into a request.
std::uint32_t handle_of(const gex_node* node) { return node ? node->remote : 0; }
std::int32_t word_of(const gex_node* node) { return static_cast<std::int32_t>(handle_of(node)); }

// Reuses the first two matrix elements for the axis values, so whatever transform they held is
// lost. The kind in the traversal word tells how the matrix is to be read.
void set_axis(gex_DCS* dcs, std::int32_t kind, float a, float b) {
    if (!dcs) return;
    gex_SetDCSArticulation(dcs, kind);
    dcs->matrix[0][0] = a;
    dcs->matrix[0][1] = b;
}

}  // namespace

// A NULL texture ends the program here, while the other setters in this group ignore a NULL node.
void gex_SetTextureScroll(gex_TEXTURE* texture, float u0, float v0, float rate_u, float rate_v) {
    if (!texture) {
        std::printf("NULL texture in gex_SetTextureScroll\n");
        platform::program_exit(666);
    }
    texture->u0 = u0;
    texture->v0 = v0;
    texture->rate_u = rate_u;
    texture->rate_v = rate_v;
}

void gex_SetGeomScaleFactor(float scale) { __geometry_scale_factor = scale; }

// Replaces the whole word, including the articulation kind in bits 24 to 27, so a kind has to be
// set after this call, not before.
void gex_SetDCSTraversal(gex_DCS* dcs, std::int32_t word) {
    if (dcs) dcs->traversal = word;
}

// The last argument is a mask, not a bit number: 64 switches bit 6. The other bits keep their
// values.
void gex_SetDCSTraversalBit(gex_DCS* dcs, int on, std::int32_t bit) {
    if (!dcs) return;
    if (on)
        dcs->traversal |= bit;
    else
        dcs->traversal &= ~bit;
}

// These four flags use bits 6 to 9, clear of the articulation field, so they can be set before or
// after the kind.
void gex_SetDCSExplodeGeo(gex_DCS* dcs, int on) { gex_SetDCSTraversalBit(dcs, on, 64); }
void gex_SetDCSIgnoreGeo(gex_DCS* dcs, int on) { gex_SetDCSTraversalBit(dcs, on, 128); }
void gex_SetDCSInheritLmodel(gex_DCS* dcs, int on) { gex_SetDCSTraversalBit(dcs, on, 256); }
void gex_SetDCSForceEvalLmodel(gex_DCS* dcs, int on) { gex_SetDCSTraversalBit(dcs, on, 512); }

void gex_SetMaterialDitherZ(gex_MATERIAL* material, float value) {
    if (material) material->dither = value;
}

void gex_SetMaterialFogImmunity(gex_MATERIAL* material, std::int32_t immunity) {
    if (material) material->immunity = immunity;
}

// Clears the old kind before writing the new one, as a plain OR would mix the two. Kind 4 on
// 0x01000040 gives 0x04000040. Only the low four bits of the kind are used, so 17 is stored as 1.
void gex_SetDCSArticulation(gex_DCS* dcs, std::int32_t kind) {
    if (!dcs) return;
    dcs->traversal = (dcs->traversal & ~articulation_mask) | ((kind & 15) << articulation_shift);
}

std::int32_t gex_GetDCSArticulation(gex_DCS* dcs) {
    // Masking after the shift drops the bits above the field, including copies of the sign bit. A
    // NULL node reads as kind 0.
    return dcs ? (dcs->traversal >> articulation_shift) & 15 : 0;
}

void gex_SetDCSXAxis(gex_DCS* dcs, float a, float b) { set_axis(dcs, gex_artic_x_axis, a, b); }
void gex_SetDCSYAxis(gex_DCS* dcs, float a, float b) { set_axis(dcs, gex_artic_y_axis, a, b); }
void gex_SetDCSZAxis(gex_DCS* dcs, float a, float b) { set_axis(dcs, gex_artic_z_axis, a, b); }
// These three store the same kinds and elements as the three above.
void gex_SetDCSSXAxis(gex_DCS* dcs, float a, float b) { set_axis(dcs, gex_artic_x_axis, a, b); }
void gex_SetDCSSYAxis(gex_DCS* dcs, float a, float b) { set_axis(dcs, gex_artic_y_axis, a, b); }
void gex_SetDCSZXAxis(gex_DCS* dcs, float a, float b) { set_axis(dcs, gex_artic_z_axis, a, b); }

// Packs the quaternion into the first four matrix floats and the translation into the next three,
// which runs on into the second row. The returned pointer leads into the node's own matrix, so it
// is valid only as long as the node is.
float* gex_SetDCSQuaternion(gex_DCS* dcs, const float q[4], const float t[3]) {
    if (!dcs) return nullptr;
    // Checked before the kind is set, so a refused call leaves the node unchanged.
    if (!q || !t) {
        gex_report(gex_warn_warn, "gex_SetDCSQuaternion: NULL quaternion or translation\n");
        return nullptr;
    }
    gex_SetDCSArticulation(dcs, gex_artic_quaternion);
    float* words = &dcs->matrix[0][0];
    for (int i = 0; i < 4; ++i) words[i] = q[i];
    for (int i = 0; i < 3; ++i) words[4 + i] = t[i];
    return words;
}

// Sends a NULL-terminated list in as few requests as its order allows, each batch being a run of
// neighbouring entries. If the budget were 20 and three entries cost 8 each, the first two would
// leave 4, so they would go out together and the third would start the next batch. The clean marks
// are neither read nor set.
void gex_FlushDCSArticulations(gex_DCS** list) {
    if (!list) return;
    gex_DCS** batch = list;
    int count = 0;
    int budget = gex_articulation_budget;
    int accepted = 0;
    for (gex_DCS** entry = list; *entry;) {
        std::int32_t kind = gex_GetDCSArticulation(*entry);
        // Checked before the cost is asked for. Batches already sent stay sent, and the message
        // gives the number of entries accepted over all batches, not just the current one.
        if (kind > gex_artic_quaternion) {
            std::printf("Unknown dcs type 0x%x in flush_articulations, good artics=%d\n", kind, accepted);
            platform::program_exit(666);
        }
        int cost = gex_articulation_cost(kind);
        if (budget - cost >= 0) {
            budget -= cost;
            ++count;
            ++accepted;
            ++entry;
            continue;
        }
        // The entry that did not fit is not advanced past: it opens the next batch and is measured
        // again against a full budget. This ends only because every kind's cost is within the
        // budget on its own.
        ghost_gex_flush_articulations(batch, count);
        batch = entry;
        count = 0;
        budget = gex_articulation_budget;
    }
    // The loop sends a batch only when the next entry overflows it, so the last one is still
    // pending here. An empty list sends nothing.
    if (count > 0) ghost_gex_flush_articulations(batch, count);
}

namespace {

// Sends a node as its type's flush function does.
void flush_node(gex_node* node) {
    // The type tag decides the cast, so it must match the node's real type.
    switch (node->type_check) {
        case gex_type_zones: gex_FlushZone(static_cast<gex_ZONE*>(node)); break;
        case gex_type_view: gex_FLushView(static_cast<gex_VIEW*>(node)); break;
        case gex_type_instance: gex_FlushInstance(static_cast<gex_INSTANCE*>(node)); break;
        case gex_type_dcs: gex_FlushDCS(static_cast<gex_DCS*>(node)); break;
        case gex_type_light: gex_FlushLight(static_cast<gex_LIGHT*>(node)); break;
        case gex_type_object: gex_FlushObject(static_cast<gex_OBJECT*>(node)); break;
        case gex_type_lod: gex_FlushLod(static_cast<gex_LOD*>(node)); break;
        case gex_type_geogroup: gex_FlushGeogroup(static_cast<gex_GEOGROUP*>(node)); break;
        case gex_type_geometry: gex_FlushGeometry(static_cast<gex_GEOMETRY*>(node)); break;
        case gex_type_material: gex_FlushMaterial(static_cast<gex_MATERIAL*>(node)); break;
        case gex_type_texture: gex_FlushTexture(static_cast<gex_TEXTURE*>(node)); break;
        case gex_type_texmap: gex_FlushTexmap(static_cast<gex_TEXMAP*>(node)); break;
        case gex_type_ramp: gex_FlushRamp(static_cast<gex_RAMP*>(node)); break;
        default: break;
    }
}

}  // namespace

// Builds the list that gex_FlushNodes reads: it stores the node, marks it for sending and returns
// the next free slot. A final call with NULL writes the terminator. The caller's array needs room
// for that entry too.
gex_node** gex_TouchNode(gex_node** slot, gex_node* node) {
    if (node) node->clean = 0;
    *slot = node;
    return slot + 1;
}

// Returns the number of nodes sent. The first node of an unknown type stops the run: earlier nodes
// stay sent, later ones are not looked at.
int gex_FlushNodes(gex_node** list) {
    int sent = 0;
    for (; list && *list; ++list) {
        gex_node* node = *list;
        if (node->type_check <= gex_type_scene || node->type_check > gex_type_ramp) {
            // Named by the build's tag where the type has one.
            const std::int32_t tag = gex_tag_of(node->type_check);
            std::printf("Unknown type 0x%x in flush_nodes\n",
                        static_cast<unsigned>(tag ? tag : static_cast<std::int32_t>(node->type_check)));
            return sent;
        }
        if (node->clean) continue;
        flush_node(node);
        // Marked at once, so a node listed twice goes out once: for A, A, B, all unclean, the
        // result is 2.
        node->clean = 1;
        ++sent;
    }
    return sent;
}

// Lays out the record as effect, node handle and word in 0 to 2, then the 13 effect words in 3 to
// 15. The unnamed fourth argument is not used, and a NULL node is sent as handle 0.
void gex_install_sfx(std::int32_t effect, gex_node* node, std::int32_t word, std::int32_t, const std::int32_t words[13]) {
    if (!words) {
        gex_report(gex_warn_warn, "gex_install_sfx: NULL effect words\n");
        return;
    }
    std::uint32_t record[20] = {};  // the last four words are sent as zero
    record[0] = static_cast<std::uint32_t>(effect);
    record[1] = handle_of(node);
    record[2] = static_cast<std::uint32_t>(word);
    for (int i = 0; i < 13; ++i) record[3 + i] = static_cast<std::uint32_t>(words[i]);
    ghost_gex_install_sfx(record);
}

void gex_KillEffectAtDCS(gex_DCS* dcs) { ghost_gex_kill_sfx(dcs); }

// This and the next two functions share one five-word request that starts with the node's handle;
// only here does the last word name a second node.
void gex_Damagize(gex_node* node, gex_node* other) {
    const std::int32_t words[5] = {word_of(node), std::int32_t(0x80000092u), std::int32_t(0x80000005u),
                                   std::int32_t(0x80000004u), word_of(other)};
    ghost_gex_damagize(words);
}

void gex_UnDamagize(gex_node* node) {
    const std::int32_t words[5] = {word_of(node), 5, 0x40000000, 0x40000000, 0};
    ghost_gex_damagize(words);
}

void gex_Punchize(gex_node* node) {
    const std::int32_t words[5] = {word_of(node), std::int32_t(0x80000003u), std::int32_t(0x80000017u),
                                   std::int32_t(0x80000004u), 0};
    ghost_gex_damagize(words);
}

void gex_Geometrize(gex_node* node, std::int32_t value) { ghost_gex_geometrize(word_of(node), value); }

void gex_RandomTable(const std::uint8_t* table) { ghost_gex_random_table(table); }
void gex_Gamma(const std::uint8_t* table) { ghost_gex_gamma(table); }
std::int32_t gex_FreeMemory() { return ghost_gex_free_memory(); }
void gex_SetMinRetraces(int n) { __min_retraces = n; }

// Remembers the pixel as well as sending it, so that a following gex_RapidSectPixel at the same
// place reads results and does not ask again. The floats travel as bit patterns.
void gex_SetSectPixel(float x, float y, float range, std::int32_t mask) {
    sectx = x;
    secty = y;
    const std::int32_t words[4] = {std::bit_cast<std::int32_t>(x), std::bit_cast<std::int32_t>(y),
                                   std::bit_cast<std::int32_t>(range), mask};
    ghost_gex_set_sect_pixel(words);
}

// Meant to be called repeatedly. A first call at (0.5, 0.5) differs from the stored pixel, posts
// it and returns NULL with the outputs untouched; the next call there reads what the last-frame
// globals hold. So NULL can mean either "just asked" or "no hit".
gex_INSTANCE* gex_RapidSectPixel(float x, float y, float range, std::int32_t mask, float* r1, float* r2, float* r3,
                                 gex_DCS** dcs, gex_GEOGROUP** geogroup, gex_GEOMETRY** geometry) {
    // An exact comparison of x and y alone: a new range or mask at the same pixel sends no
    // request, and a NaN coordinate sends one on every call.
    if (x != sectx || y != secty) {
        gex_SetSectPixel(x, y, range, mask);
        return nullptr;
    }
    // Result pointers the caller leaves NULL are not written.
    if (r1) *r1 = std::bit_cast<float>(__last_frame_sect[0]);
    if (r2) *r2 = std::bit_cast<float>(__last_frame_sect[1]);
    if (r3) *r3 = std::bit_cast<float>(__last_frame_sect[2]);
    // The board names hits by host id; an id that is not a live node of the
    // expected type is no hit.
    if (dcs) *dcs = static_cast<gex_DCS*>(gex::node_from_id(std::uint32_t(__last_frame_dcs), gex_type_dcs));
    if (geogroup)
        *geogroup =
            static_cast<gex_GEOGROUP*>(gex::node_from_id(std::uint32_t(__last_frame_geogroup), gex_type_geogroup));
    if (geometry)
        *geometry =
            static_cast<gex_GEOMETRY*>(gex::node_from_id(std::uint32_t(__last_frame_geom), gex_type_geometry));
    return static_cast<gex_INSTANCE*>(gex::node_from_id(std::uint32_t(__last_frame_inst), gex_type_instance));
}

// The wait comes before the time is cleared, so a time stored during the wait does not survive
// into the redraw.
void gex_RedrawScene() {
    gex_WaitSceneComplete();
    __last_frame_time = 0;
    ghost_gex_draw_scene(1);
}

// Keeps the caller's pointer as it is; what it points to stays the caller's to manage.
void gex_PutAppSpecific(gex_node* node, void* word) {
    if (node) node->app_specific = word;
}
void* gex_GetAppSpecific(gex_node* node) { return node ? node->app_specific : nullptr; }

// The unnamed fourth argument is dropped here, also for gex_MorphGeometry, which passes it along.
void gex_MorphObject(gex_node* a, gex_node* b, gex_node* c, std::int32_t, std::int32_t w1, std::int32_t w2) {
    ghost_gex_morph_thing(a, b, c, w1, w2);
}

void gex_MorphGeometry(gex_node* a, gex_node* b, gex_node* c, std::int32_t ignored, std::int32_t w1, std::int32_t w2) {
    gex_MorphObject(a, b, c, ignored, w1, w2);
}

// The size is fixed at 256 by 256 and not taken from the texmap.
void gex_SFXTexels2D(gex_TEXMAP* texmap, const std::uint32_t* texels) {
    std::printf("sfx_texels_2D\n");
    ghost_gex_set_texmap_texels(texmap, texels, 256, 256, 2);
    std::printf("returning from sfx_texels_2D\n");
}

void gex_FakeTextureSize(gex_TEXTURE* texture, std::int32_t size, std::int32_t offset) {
    if (!texture) return;
    texture->delta_size = size;
    texture->delta_offs = offset;
}

// A NULL node is ignored by the setters and reads as 0 from the getters, which a caller cannot
// tell from a stored mask of 0.
void gex_SetDCSLightingMask(gex_DCS* dcs, std::int32_t mask) {
    if (dcs) dcs->lighting_mask = mask;
}
std::int32_t gex_GetDCSLightingMask(gex_DCS* dcs) { return dcs ? dcs->lighting_mask : 0; }
void gex_SetLightLightingMask(gex_LIGHT* light, std::int32_t mask) {
    if (light) light->lighting_mask = mask;
}
std::int32_t gex_GetLightLightingMask(gex_LIGHT* light) { return light ? light->lighting_mask : 0; }
