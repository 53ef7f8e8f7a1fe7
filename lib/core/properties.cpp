/*
 * Reads and writes the fields of host node records, plus two small tables for render properties
 * and pipe windows. An accessor typically traces its name, checks the node's type tag and then
 * meets a null node in one of three ways: a fatal stop, a warning, or a quiet return with a
 * default. Links to other nodes are stored as plain pointers, without ownership. Setting a render
 * property also sends a request to the board at once. A pipe's window must be set before a view is
 * put on that pipe, because the view copies the size at that moment.
 */
#include "properties.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "build_profile.h"
#include "library_globals.h"
#include "lib/link/ghost_requests.h"
#include "node_check.h"
#include "scene.h"
#include "texel_packing.h"
#include "warn.h"

// Sixteen host slots, each holding a property number in [0] and its value in [1].
std::int32_t render_properties[16][2] = {};
// One window per pipe, stored as x0, y0, x1, y1. The entries are zero until gex_SetPipeWindow
// fills them, so a view put on an unset pipe gets a size of 0 by 0.
std::int32_t pipes[8][4] = {};

namespace {

bool older() { return gex::is_older(gex::current_build()); }

// Entry convention of the accessors: trace, then tag check.
void enter(const char* trace, const gex_node* node, gex_TYPE type) {
    // The text goes through "%s" so that a percent sign in it would be printed and not read as a
    // format.
    gex_trace("%s", trace);
    gex_check_type(node, type);
}

// For nodes a call cannot do without. The callers dereference the pointer straight afterwards with
// no test of their own, so they rely on bomb_out not returning.
void need(const void* node, const char* fatal_message) {
    if (!node) bomb_out(fatal_message);
}

// The milder counterpart of need: a null node gives a warning and false, and the caller then skips
// its work. A getter that does so leaves the caller's output variables as they were.
bool usable(const void* node, const char* warning) {
    if (node) return true;
    gex_report(gex_warn_warn, "%s", warning);
    return false;
}

// `dst` must have room for three floats. A longer array keeps its remaining elements, which is how
// the specular exponent stays apart from the colour.
void set3(float* dst, float a, float b, float c) {
    dst[0] = a;
    dst[1] = b;
    dst[2] = c;
}

// The three output pointers are written without a test, so none of them may be null.
void get3(const float* src, float* a, float* b, float* c) {
    *a = src[0];
    *b = src[1];
    *c = src[2];
}

// Guards every use of a pipe number as an index into `pipes`; 0 to 7 pass, and negative numbers
// are refused as well as 8 and above.
bool valid_pipe(int pipe) { return pipe >= 0 && pipe < 8; }

// Hangs a light or view on a DCS's chain. The chain that holds the node is
// the one it leaves, whatever its `dcs` word says: a node still on another
// chain could not be added to the new one.
void move_to_dcs(gex_chain_node* node, gex_DCS* dcs) {
    // The removal has to come first, since a node has a single `next_node` link and can sit on one
    // chain at a time. Moving a node to the DCS it already hangs on also takes it off and adds it
    // again.
    if (node->chain_dcs) gex_RemoveNodeFromDCS(node->chain_dcs, node);
    // Both callers write the node's `dcs` word after this returns, so their value is the one that
    // stays.
    addNodeToDCS(dcs, node);
}

constexpr const char* null_zone = "NULL zone\n";
constexpr const char* null_view = "NULL view\n";
constexpr const char* null_instance = "NULL instance\n";
constexpr const char* null_light = "NULL light\n";
constexpr const char* null_material = "attempt to manipulate NULL material\n";
constexpr const char* null_ramp = "attempt to manipulate NULL ramp\n";
constexpr const char* null_texmap = "NULL texmap";

}  // namespace

// ---- render properties

void gex_ClearRenderProperties() {
    // Empties the host table only. No request is sent, so the board is not told about it.
    for (auto& entry : render_properties) entry[0] = entry[1] = 0;
}

// A slot outside 0 to 15 is dropped before the trace, and nothing is sent for it. Slot 3 with
// property 7 and value 1 stores {7, 1} in entry 3 and sends the pair (7, 1). Two slots may hold
// the same property; each set still sends its own request.
void gex_SetRenderProperty(int index, std::int32_t property, std::int32_t value) {
    if (index < 0 || index >= 16) return;
    gex_trace("gex_SetRenderProperty\n");
    render_properties[index][0] = property;
    render_properties[index][1] = value;
    // The board keeps its render state by property: the host's slot number
    // means nothing there.
    ghost_gex_set_render_property(property, value);
}

// Returns the property number and hands the value back through `value`, which must not be null. A
// slot out of range gives 0 for both, the same answer as a cleared slot.
std::int32_t gex_GetRenderProperty(int index, std::int32_t* value) {
    gex_trace("gex_GetRenderProperty\n");
    if (index < 0 || index >= 16) {
        *value = 0;
        return 0;
    }
    *value = render_properties[index][1];
    return render_properties[index][0];
}

// ---- DCS

void gex_SetDCSMatrix(gex_DCS* dcs, const gex_MATRIX matrix) {
    enter("gex_SetDCSMatrix\n", dcs, gex_type_dcs);
    need(dcs, "NULL dcs in setDCSmatrix\n");
    need(matrix, "NULL dcs in setDCSmatrix\n");
    // The size names the type because an array parameter is really a pointer; sizeof(matrix) would
    // copy only a pointer's worth of bytes.
    std::memcpy(dcs->matrix, matrix, sizeof(gex_MATRIX));
}

// The result points at the first row of the DCS's own matrix, not at a copy. Writes through it
// change the node directly, and it is good only as long as the DCS exists.
float (*gex_GetDCSMatrix(gex_DCS* dcs))[4] {
    enter("gex_GetDCSMatrix\n", dcs, gex_type_dcs);
    need(dcs, "NULL dcs in getDCSmatrix\n");
    return dcs->matrix;
}

// The axes occupy bits 3 to 5 of `traversal`, and anything above the low three bits of the
// argument is cut off. With traversal 0x47 and axes 5, the shifted value is 0x28 and the result is
// 0x6F; axes 9 would count as 1.
void gex_SetDCSReorientAxes(gex_DCS* dcs, int axes) {
    enter("gex_SetDCSReorientAxes\n", dcs, gex_type_dcs);
    need(dcs, "NULL dcs in setDCSreorientaxes\n");
    // Only the three axis bits are ours to change.
    dcs->traversal = (dcs->traversal & ~0x38) | ((axes & 7) << 3);
}

int gex_GetDCSReorientAxes(gex_DCS* dcs) {
    enter("gex_GetDCSReorientAxes\n", dcs, gex_type_dcs);
    need(dcs, "NULL dcs in getDCSreorientaxes\n");
    // Undoes the packing of the setter: 0x6F shifted right by 3 is 0xD, and the mask leaves 5. The
    // mask also removes the sign bits that a negative `traversal` would shift in.
    return (dcs->traversal >> 3) & 7;
}

void gex_SetDCSZone(gex_DCS* dcs, gex_ZONE* zone) {
    enter("gex_SetDCSZone\n", dcs, gex_type_dcs);
    gex_check_type(zone, gex_type_zones);
    need(dcs, "NULL dcs in setDCSzone\n");
    // Only the DCS has to pass need; the zone is stored as given. If the zone is deleted later,
    // forget_references_to sets this field back to null.
    dcs->zone = zone;
}

gex_ZONE* gex_GetDCSZone(gex_DCS* dcs) {
    enter("gex_GetDCSZone\n", dcs, gex_type_dcs);
    need(dcs, "NULL dcs in getDCSzone\n");
    return dcs->zone;
}

// ---- zone

namespace {

// Shared entry for the calls that take a zone and a view, so both can be dereferenced afterwards.
// The view is tested first, so when both are null the view's message is the one reported.
void zone_entry(const char* trace, gex_ZONE* zone, gex_VIEW* view) {
    enter(trace, zone, gex_type_zones);
    gex_check_type(view, gex_type_view);
    need(view, null_view);
    need(zone, null_zone);
}

}  // namespace

void gex_SetZoneAllViewsOn(gex_ZONE* zone) {
    enter("gex_SetZoneAllViewsOn\n", zone, gex_type_zones);
    need(zone, null_zone);
    // Minus one has all 32 bits set, so the zone also shows as on for views created afterwards,
    // whichever nonzero bits they carry.
    zone->view_enable = -1;
}

void gex_SetZoneAllViewsOff(gex_ZONE* zone) {
    enter("gex_SetZoneAllViewsOff\n", zone, gex_type_zones);
    need(zone, null_zone);
    zone->view_enable = 0;
}

void gex_SetZoneViewOn(gex_ZONE* zone, gex_VIEW* view) {
    zone_entry("gex_SetZoneViewOn\n", zone, view);
    // `view_id` is used as a bit mask, not as a running number. With view_enable 1 and a view_id
    // of 4 the result is 5. Views that share a bit are switched together, and a view_id of 0
    // changes nothing.
    zone->view_enable |= view->view_id;
}

void gex_SetZoneViewOff(gex_ZONE* zone, gex_VIEW* view) {
    zone_entry("gex_SetZoneViewOff\n", zone, view);
    // Clears the view's own bits and leaves the others: 5 with a view_id of 4 goes back to 1.
    // After gex_SetZoneAllViewsOn this takes out a single view.
    zone->view_enable &= ~view->view_id;
}

int gex_GetZoneView(gex_ZONE* zone, gex_VIEW* view) {
    zone_entry("gex_GetZoneView\n", zone, view);
    // Reduced to 0 or 1, so callers do not see which bit matched. For a view_id with several bits,
    // one common bit is enough for a 1.
    return (zone->view_enable & view->view_id) ? 1 : 0;
}

void gex_SetZoneBitmask(gex_ZONE* zone, std::int32_t mask) {
    enter("gex_SetZoneBitmask\n", zone, gex_type_zones);
    need(zone, null_zone);
    // Replaces the whole mask, so earlier per-view switches are lost.
    zone->view_enable = mask;
}

std::int32_t gex_GetZoneBitmask(gex_ZONE* zone) {
    enter("gex_GetZoneBitmask\n", zone, gex_type_zones);
    need(zone, null_zone);
    return zone->view_enable;
}

// ---- instance

void gex_SetInstanceObject(gex_INSTANCE* instance, gex_OBJECT* object) {
    enter("gex_SetInstanceObject\n", instance, gex_type_instance);
    gex_check_type(object, gex_type_object);
    need(instance, null_instance);
    // Stores the link only. Several instances may name the same object, and deleting the object
    // clears the field in each live one.
    instance->object = object;
}

gex_OBJECT* gex_GetInstanceObject(gex_INSTANCE* instance) {
    enter("gex_GetInstanceObject\n", instance, gex_type_instance);
    // A null instance gives null here, while the other instance getters treat it as fatal. A null
    // result can therefore also mean that no object is set.
    return instance ? instance->object : nullptr;
}

void gex_SetInstanceForceLOD(gex_INSTANCE* instance, gex_LOD* lod) {
    enter("gex_SetInstanceForceLod\n", instance, gex_type_instance);
    gex_check_type(lod, gex_type_lod);
    need(instance, null_instance);
    // The LOD is not compared with the lists of the instance's object, so choosing one that
    // belongs to it is up to the caller.
    instance->forcelod = lod;
}

gex_LOD* gex_GetInstanceForceLOD(gex_INSTANCE* instance) {
    enter("gex_GetInstanceForceLod\n", instance, gex_type_instance);
    need(instance, null_instance);
    return instance->forcelod;
}

void gex_SetInstanceVisibility(gex_INSTANCE* instance, std::int32_t flag) {
    enter("gex_SetInstanceVisibility\n", instance, gex_type_instance);
    need(instance, null_instance);
    // Kept exactly as passed and not reduced to 0 or 1, so the getter returns the same number.
    instance->visibility = flag;
}

std::int32_t gex_GetInstanceVisibility(gex_INSTANCE* instance) {
    enter("gex_GetInstanceVisibility\n", instance, gex_type_instance);
    need(instance, null_instance);
    return instance->visibility;
}

void gex_SetInstanceIntersect(gex_INSTANCE* instance, std::int32_t mode) {
    enter("gex_SetInstanceIntersect\n", instance, gex_type_instance);
    need(instance, null_instance);
    // Taken without a range check; the values are those of gex_ISECT_MODE. It is a separate word
    // from the mask set by gex_SetInstanceSectMask.
    instance->intersectmode = mode;
}

std::int32_t gex_GetInstanceIntersect(gex_INSTANCE* instance) {
    enter("gex_GetInstanceIntersect\n", instance, gex_type_instance);
    need(instance, null_instance);
    return instance->intersectmode;
}

// The sector mask functions take a valid instance; a NULL one is refused
// rather than dereferenced.
void gex_SetInstanceSectMask(gex_INSTANCE* instance, std::int32_t mask) {
    enter("gex_SetInstanceSectMask\n", instance, gex_type_instance);
    need(instance, null_instance);
    instance->intersect_mask = mask;
}

std::int32_t gex_GetInstanceSectMask(gex_INSTANCE* instance) {
    enter("gex_GetInstanceSectMask\n", instance, gex_type_instance);
    need(instance, null_instance);
    return instance->intersect_mask;
}

void gex_SetInstanceFrontMaterial(gex_INSTANCE* instance, gex_MATERIAL* material) {
    enter("gex_SetInstanceFrontMaterial\n", instance, gex_type_instance);
    gex_check_type(material, gex_type_material);
    need(instance, null_instance);
    // Front and back are independent fields. Giving an instance one material for both sides takes
    // a call to each setter.
    instance->f_material = material;
}

gex_MATERIAL* gex_GetInstanceFrontMaterial(gex_INSTANCE* instance) {
    enter("gex_GetInstanceFrontMaterial\n", instance, gex_type_instance);
    need(instance, null_instance);
    return instance->f_material;
}

void gex_SetInstanceBackMaterial(gex_INSTANCE* instance, gex_MATERIAL* material) {
    enter("gex_SetInstanceBackMaterial\n", instance, gex_type_instance);
    gex_check_type(material, gex_type_material);
    need(instance, null_instance);
    instance->b_material = material;
}

gex_MATERIAL* gex_GetInstanceBackMaterial(gex_INSTANCE* instance) {
    enter("gex_GetInstanceBackMaterial\n", instance, gex_type_instance);
    need(instance, null_instance);
    return instance->b_material;
}

// ---- object

void gex_SetObjectLodRange(gex_OBJECT* object, int index, float range) {
    enter("gex_SetObjectLodRange\n", object, gex_type_object);
    if (!object) return;
    // The older builds keep one range per object plus the shared `lod_transitions` table, so the
    // index only selects a table entry there. Index 20 with range 50 sets lod_range and
    // lod_transitions[20] to 50, whichever object was passed. An index outside the table still
    // sets lod_range.
    if (older()) {
        object->lod_range = range;
        if (index >= 0 && index < 32) lod_transitions[index] = range;
        return;
    }
    // The other builds have sixteen ranges per object and no shared table, so index 20 is ignored
    // here.
    if (index >= 0 && index < 16) object->lod_ranges[index] = range;
}

float gex_GetObjectLodRange(gex_OBJECT* object, int index) {
    enter("gex_GetObjectLodRange\n", object, gex_type_object);
    // This overload reads the per-index array whatever the build. A range set under an older build
    // went into `lod_range`, which the overload without an index returns.
    if (!object || index < 0 || index >= 16) return 0.0f;
    return object->lod_ranges[index];
}

// Makes no trace and no tag check, unlike its neighbours; a null object simply gives 0.
float gex_GetObjectLodRange(gex_OBJECT* object) { return object ? object->lod_range : 0.0f; }

void gex_SetObjectLodHotSpot(gex_OBJECT* object, float x, float y, float z) {
    enter("gex_SetObjectLodHotSpot\n", object, gex_type_object);
    if (object) set3(object->lod_hot_spot, x, y, z);
}

void gex_GetObjectLodHotSpot(gex_OBJECT* object, float* x, float* y, float* z) {
    enter("gex_GetObjectLodHotSpot\n", object, gex_type_object);
    // With a null object the outputs are not written, so callers should give them a value
    // beforehand.
    if (object) get3(object->lod_hot_spot, x, y, z);
}

void gex_SetObjectLodFadeRange(gex_OBJECT* object, float range) {
    enter("gex_SetObjectLodFadeRange\n", object, gex_type_object);
    if (object) object->lod_fade_range = range;
}

float gex_GetObjectLodFadeRange(gex_OBJECT* object) {
    enter("gex_GetObjectLodFadeRange\n", object, gex_type_object);
    // Stricter than the setter above: that one ignores a null object, this one stops.
    need(object, "NULL Object\n");
    return object->lod_fade_range;
}

void gex_InvalidateObjectLodRanges(gex_OBJECT* object) {
    enter("gex_InvalidateLodRanges\n", object, gex_type_object);
    // Only raises the flag. Setting a new range does not lower it again.
    if (object) object->invalid_lods = 1;
}

// ---- light

void gex_SetLightDCS(gex_LIGHT* light, gex_DCS* dcs) {
    enter("gex_SetLightDCS\n", light, gex_type_light);
    gex_check_type(dcs, gex_type_dcs);
    need(light, null_light);
    need(dcs, null_light);
    // Both pointers have passed need by now, which matters because the move reads the light's
    // chain link and works on the DCS. The `dcs` word is set after the move so that it names the
    // new DCS.
    move_to_dcs(light, dcs);
    light->dcs = dcs;
}

gex_DCS* gex_GetLightDCS(gex_LIGHT* light) {
    enter("gex_GetLightDCS\n", light, gex_type_light);
    need(light, null_light);
    // Returns the DCS recorded by the setter, not `chain_dcs`, the one whose chain holds the
    // light.
    return light->dcs;
}

void gex_SetLightType(gex_LIGHT* light, std::int32_t type) {
    enter("gex_SetLightType\n", light, gex_type_light);
    need(light, null_light);
    light->light_type = type;
}

std::int32_t gex_GetLightType(gex_LIGHT* light) {
    enter("gex_GetLightType\n", light, gex_type_light);
    need(light, null_light);
    return light->light_type;
}

void gex_SetLightColor(gex_LIGHT* light, float r, float g, float b) {
    enter("gex_SetLightColor\n", light, gex_type_light);
    need(light, null_light);
    set3(light->color, r, g, b);
}

void gex_GetLightColor(gex_LIGHT* light, float* r, float* g, float* b) {
    enter("gex_GetLightColor\n", light, gex_type_light);
    need(light, null_light);
    get3(light->color, r, g, b);
}

void gex_SetLightRadii(gex_LIGHT* light, float r0, float r1) {
    enter("gex_SetLightRadii\n", light, gex_type_light);
    need(light, null_light);
    // The two radii are stored in the order given; neither is compared with the other or checked
    // for sign.
    light->radius[0] = r0;
    light->radius[1] = r1;
}

void gex_GetLightRadii(gex_LIGHT* light, float* r0, float* r1) {
    enter("gex_GetLightRadii\n", light, gex_type_light);
    need(light, null_light);
    *r0 = light->radius[0];
    *r1 = light->radius[1];
}

void gex_SetLightUmbra(gex_LIGHT* light, float u0, float u1) {
    enter("gex_SetLightUmbra\n", light, gex_type_light);
    need(light, null_light);
    light->umbra[0] = u0;
    light->umbra[1] = u1;
}

void gex_GetLightUmbra(gex_LIGHT* light, float* u0, float* u1) {
    enter("gex_GetLightUmbra\n", light, gex_type_light);
    need(light, null_light);
    *u0 = light->umbra[0];
    *u1 = light->umbra[1];
}

// ---- view

void gex_ViewShare(gex_VIEW* view, gex_VIEW* sharer) {
    enter("gex_ViewShare\n", view, gex_type_view);
    gex_check_type(sharer, gex_type_view);
    need(view, null_view);
    need(sharer, null_view);
    // The link is written into the second argument and points to the first. Calling it with A and
    // then B makes B share A and leaves A unchanged. Deleting A later clears the field in B.
    sharer->share_view = view;
}

void gex_SetViewDCS(gex_VIEW* view, gex_DCS* dcs) {
    enter("gex_SetViewDCS\n", view, gex_type_view);
    gex_check_type(dcs, gex_type_dcs);
    need(view, null_view);
    need(dcs, null_view);
    // Takes the view off its old chain first, the same path a light follows, so a view never hangs
    // on two chains.
    move_to_dcs(view, dcs);
    view->dcs = dcs;
}

gex_DCS* gex_GetViewDCS(gex_VIEW* view) {
    enter("gex_GetViewDCS\n", view, gex_type_view);
    need(view, null_view);
    return view->dcs;
}

void gex_SetViewClipPlanes(gex_VIEW* view, float hither, float yon) {
    enter("gex_SetViewClipplanes\n", view, gex_type_view);
    need(view, null_view);
    // The distances are stored as they come; the order of hither and yon is not checked.
    view->hither_clip = hither;
    view->yon_clip = yon;
}

void gex_GetViewClipPlanes(gex_VIEW* view, float* hither, float* yon) {
    enter("gex_GetViewClipplanes\n", view, gex_type_view);
    need(view, null_view);
    *hither = view->hither_clip;
    *yon = view->yon_clip;
}

void gex_SetViewBackGround(gex_VIEW* view, float r, float g, float b) {
    enter("gex_SetViewBackground\n", view, gex_type_view);
    need(view, null_view);
    set3(view->back_color, r, g, b);
}

void gex_GetViewBackGround(gex_VIEW* view, float* r, float* g, float* b) {
    enter("gex_GetViewBackground\n", view, gex_type_view);
    need(view, null_view);
    get3(view->back_color, r, g, b);
}

void gex_SetViewFog(gex_VIEW* view, std::int32_t enable, float f1, float f2, float f3, float f4, float f5) {
    enter("gex_SetViewFog\n", view, gex_type_view);
    need(view, null_view);
    view->fog_enable = enable;
    // The arguments are stored rotated: the first three go to entries 2 to 4 and the last two to
    // entries 0 and 1. The getter returns entries in storage order, so setting 10, 20, 30, 40, 50
    // reads back as 40, 50, 10, 20, 30. Code that saves and restores fog has to reorder them.
    view->fog[2] = f1;
    view->fog[3] = f2;
    view->fog[4] = f3;
    view->fog[0] = f4;
    view->fog[1] = f5;
}

void gex_GetViewFog(gex_VIEW* view, std::int32_t* enable, float* g0, float* g1, float* g2, float* g3, float* g4) {
    enter("gex_GetViewFog\n", view, gex_type_view);
    need(view, null_view);
    *enable = view->fog_enable;
    *g0 = view->fog[0];
    *g1 = view->fog[1];
    *g2 = view->fog[2];
    *g3 = view->fog[3];
    *g4 = view->fog[4];
}

void gex_SetViewPipe(gex_VIEW* view, int pipe) {
    enter("gex_SetViewPipe\n", view, gex_type_view);
    need(view, null_view);
    // The same check as the pipe-window table's: a pipe outside it would read
    // past the table.
    if (!valid_pipe(pipe)) bomb_out("invalid pipe identifier\n");
    view->pipe = pipe;
    // The size is copied from the pipe's window now; a later gex_SetPipeWindow does not update the
    // view, which needs this call again. A window of 100, 50, 740, 530 gives 640 by 480, so x1 and
    // y1 lie one past the last pixel if the size counts pixels.
    view->x_size = static_cast<float>(pipes[pipe][2] - pipes[pipe][0]);
    view->y_size = static_cast<float>(pipes[pipe][3] - pipes[pipe][1]);
}

int gex_GetViewPipe(gex_VIEW* view) {
    enter("gex_GetViewPipe\n", view, gex_type_view);
    need(view, null_view);
    return view->pipe;
}

void gex_SetViewPort(gex_VIEW* view, float x0, float y0, float x1, float y1) {
    enter("gex_SetViewPort\n", view, gex_type_view);
    need(view, null_view);
    gex_trace("gex_SetViewPort %f %f %f %f\n", x0, y0, x1, y1);
}

void gex_GetViewPort(gex_VIEW* view, float* x0, float* y0, float* x1, float* y1) {
    enter("gex_GetViewPort\n", view, gex_type_view);
    need(view, null_view);
    *x0 = 0.0f;
    *y0 = 0.0f;
    *x1 = 1.0f;
    *y1 = 1.0f;
}

void gex_SetViewProjection(gex_VIEW* view, float x0, float y0, float x1, float y1, float zeye) {
    enter("gex_SetViewProjection\n", view, gex_type_view);
    need(view, null_view);
    // The four edges and the eye distance are stored unchanged, with no test that x0 differs from
    // x1 or y0 from y1.
    view->x0 = x0;
    view->y0 = y0;
    view->x1 = x1;
    view->y1 = y1;
    view->zeye = zeye;
}

void gex_GetViewProjection(gex_VIEW* view, float* x0, float* y0, float* x1, float* y1, float* zeye) {
    enter("gex_GetViewProjection\n", view, gex_type_view);
    need(view, null_view);
    *x0 = view->x0;
    *y0 = view->y0;
    *x1 = view->x1;
    *y1 = view->y1;
    *zeye = view->zeye;
}

// ---- pipe windows

void gex_SetPipeWindow(int pipe, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    gex_trace("gex_SetPipeWindow\n");
    // The check comes before the table is touched, since a bad number would write outside it.
    if (!valid_pipe(pipe)) bomb_out("invalid pipe identifier\n");
    // Corners are stored, not a width and height; gex_SetViewPipe does the subtraction. Swapped
    // corners are accepted and would give a view a negative size.
    pipes[pipe][0] = x0;
    pipes[pipe][1] = y0;
    pipes[pipe][2] = x1;
    pipes[pipe][3] = y1;
}

void gex_GetPipeWindow(int pipe, std::int32_t* x0, std::int32_t* y0, std::int32_t* x1, std::int32_t* y1) {
    gex_trace("gex_GetPipeWindow\n");
    if (!valid_pipe(pipe)) bomb_out("invalid pipe identifier\n");
    *x0 = pipes[pipe][0];
    *y0 = pipes[pipe][1];
    *x1 = pipes[pipe][2];
    *y1 = pipes[pipe][3];
}

// ---- material

namespace {

// One body for all the three-part colours; the member pointer says which array to write. Its type
// demands exactly three floats, so the four-float `specular` cannot be passed and has functions of
// its own.
void set_colour(const char* trace, gex_MATERIAL* material, float (gex_MATERIAL::*field)[3], float a, float b,
                float c) {
    enter(trace, material, gex_type_material);
    if (usable(material, null_material)) set3(material->*field, a, b, c);
}

void get_colour(const char* trace, gex_MATERIAL* material, float (gex_MATERIAL::*field)[3], float* a, float* b,
                float* c) {
    enter(trace, material, gex_type_material);
    // A null material causes a warning and leaves a, b and c untouched.
    if (usable(material, null_material)) get3(material->*field, a, b, c);
}

}  // namespace

void gex_SetMaterialAmbient(gex_MATERIAL* m, float r, float g, float b) {
    set_colour("gex_SetMaterialAmbient\n", m, &gex_MATERIAL::ambient, r, g, b);
}
void gex_GetMaterialAmbient(gex_MATERIAL* m, float* r, float* g, float* b) {
    get_colour("gex_GetMaterialAmbient\n", m, &gex_MATERIAL::ambient, r, g, b);
}
void gex_SetMaterialEmissive(gex_MATERIAL* m, float r, float g, float b) {
    set_colour("gex_SetMaterialEmissive\n", m, &gex_MATERIAL::emissive, r, g, b);
}
void gex_GetMaterialEmissive(gex_MATERIAL* m, float* r, float* g, float* b) {
    get_colour("gex_GetMaterialEmissive\n", m, &gex_MATERIAL::emissive, r, g, b);
}
void gex_SetMaterialDiffuse(gex_MATERIAL* m, float r, float g, float b) {
    set_colour("gex_SetMaterialDiffuse\n", m, &gex_MATERIAL::diffuse, r, g, b);
}
void gex_GetMaterialDiffuse(gex_MATERIAL* m, float* r, float* g, float* b) {
    get_colour("gex_GetMaterialDiffuse\n", m, &gex_MATERIAL::diffuse, r, g, b);
}
void gex_SetMaterialOpacity(gex_MATERIAL* m, float a, float b, float c) {
    // Opacity has three components like the colours, so it goes through the same helper.
    set_colour("gex_SetMaterialOpacity\n", m, &gex_MATERIAL::opacity, a, b, c);
}
void gex_GetMaterialOpacity(gex_MATERIAL* m, float* a, float* b, float* c) {
    get_colour("gex_GetMaterialOpacity\n", m, &gex_MATERIAL::opacity, a, b, c);
}

void gex_SetMaterialSpecular(gex_MATERIAL* m, float r, float g, float b, float exponent) {
    enter("gex_SetMaterialSpecular\n", m, gex_type_material);
    if (!usable(m, null_material)) return;
    set3(m->specular, r, g, b);
    // The exponent shares the array with the colour as its fourth element, out of reach of set3,
    // which writes only the first three.
    m->specular[3] = exponent;
}

void gex_GetMaterialSpecular(gex_MATERIAL* m, float* r, float* g, float* b, float* exponent) {
    enter("gex_GetMaterialSpecular\n", m, gex_type_material);
    if (!usable(m, null_material)) return;
    get3(m->specular, r, g, b);
    *exponent = m->specular[3];
}

void gex_SetMaterialTexture(gex_MATERIAL* m, gex_TEXTURE* texture) {
    enter("gex_SetMaterialTexture\n", m, gex_type_material);
    gex_check_type(texture, gex_type_texture);
    // The texture pointer itself is not tested for null here. Deleting the texture later sets the
    // field to null in every live material that uses it.
    if (usable(m, null_material)) m->texture = texture;
}

gex_TEXTURE* gex_GetMaterialTexture(gex_MATERIAL* m) {
    enter("gex_GetMaterialTexture\n", m, gex_type_material);
    // Null can mean a missing material or one with no texture; only the first case gives a
    // warning.
    return usable(m, null_material) ? m->texture : nullptr;
}

void gex_SetmaterialRamp(gex_MATERIAL* m, gex_RAMP* ramp) {
    enter("gex_SetMaterialRamp\n", m, gex_type_material);
    gex_check_type(ramp, gex_type_ramp);
    // Like the texture, the ramp is linked and not copied, so later changes to its colours show in
    // each material that names it.
    if (usable(m, null_material)) m->ramp = ramp;
}

gex_RAMP* gex_GetMaterialRamp(gex_MATERIAL* m) {
    enter("gex_GetMaterialRamp\n", m, gex_type_material);
    return usable(m, null_material) ? m->ramp : nullptr;
}

// ---- ramp

void gex_SetRampComponents(gex_RAMP* ramp, float r0, float g0, float b0, float r1, float g1, float b1) {
    enter("gex_SetRampComponents\n", ramp, gex_type_ramp);
    // The test covers both colours at once: a null ramp leaves neither written.
    if (!usable(ramp, null_ramp)) return;
    set3(ramp->color0, r0, g0, b0);
    set3(ramp->color1, r1, g1, b1);
}

void gex_GetRampComponents(gex_RAMP* ramp, float* r0, float* g0, float* b0, float* r1, float* g1, float* b1) {
    enter("gex_GetRampComponents\n", ramp, gex_type_ramp);
    if (!usable(ramp, null_ramp)) return;
    get3(ramp->color0, r0, g0, b0);
    get3(ramp->color1, r1, g1, b1);
}

// ---- texture

void gex_SetTextureProperty(gex_TEXTURE* texture, std::int32_t property, std::int32_t value) {
    gex_trace("gex_SetTextureProperty 0x%x\n", property);
    gex_check_type(texture, gex_type_texture);
    // The legal numbers are 1 to 8 and 10. This test precedes the one for a null texture, so a bad
    // number is reported even when there is no texture to change.
    if (property == 9 || property < 1 || property > 10) {
        gex_report(gex_warn_warn, "Illegal property 0x%x in gex_SetTextureProperty\n", property);
        return;
    }
    if (!texture) return;
    switch (property) {
        case 5: texture->minify = value; break;
        case 6:
            texture->magnify = value;
            // This flag is global and not part of the texture: the last magnify setting made on
            // any texture decides it. A value of gex_tex_value_bilinear (10) makes it 1, and any
            // other value, such as gex_tex_value_point (9), makes it 0.
            bilinear_texture = value == gex_tex_value_bilinear ? 1 : 0;
            break;
        case 10: texture->bitslice = value; break;
        default: break;  // accepted, nothing stored
    }
}

std::int32_t gex_GetTextureProperty(gex_TEXTURE* texture, std::int32_t property) {
    gex_trace("gex_GetTextureProperty 0x%x\n", property);
    gex_check_type(texture, gex_type_texture);
    if (property == 9 || property < 1 || property > 10)
        gex_report(gex_warn_warn, "Illegal property 0x%x in gex_GetTextureProperty\n", property);
    return 0;
}

void gex_SetTextureTexmap(gex_TEXTURE* texture, gex_TEXMAP* texmap) {
    enter("gex_SetTextureTexmap\n", texture, gex_type_texture);
    gex_check_type(texmap, gex_type_texmap);
    // A null texture is ignored without a message, whereas the texmap functions below stop on a
    // null texmap.
    if (texture) texture->texmap = texmap;
}

gex_TEXMAP* gex_GetTextureTexmap(gex_TEXTURE* texture) {
    enter("gex_GetTextureTexmap\n", texture, gex_type_texture);
    return texture ? texture->texmap : nullptr;
}

// ---- texmap

void gex_SetTexmapEdgeSize(gex_TEXMAP* texmap, std::int32_t u, std::int32_t v) {
    enter("gex_SetTexmapEdgeSize\n", texmap, gex_type_texmap);
    need(texmap, null_texmap);
    // Records the dimensions only. The `texels` vector keeps its length, so whoever changes the
    // size must supply texels to match.
    texmap->u_size = u;
    texmap->v_size = v;
}

void gex_GetTexmapEdgeSize(gex_TEXMAP* texmap, std::int32_t* u, std::int32_t* v) {
    enter("gex_GetTexmapEdgeSize\n", texmap, gex_type_texmap);
    need(texmap, null_texmap);
    *u = texmap->u_size;
    *v = texmap->v_size;
}

void gex_SetTexmapTexelSize(gex_TEXMAP* texmap, std::int32_t bits) {
    enter("gex_SetTexmapTexelSize\n", texmap, gex_type_texmap);
    need(texmap, null_texmap);
    // Changes the stated depth and does not repack texels already held.
    texmap->bits_per_texel = bits;
}

std::int32_t gex_GetTexmapTexelSize(gex_TEXMAP* texmap) {
    enter("gex_GetTexmapTexelSize\n", texmap, gex_type_texmap);
    need(texmap, null_texmap);
    return texmap->bits_per_texel;
}

void gex_InvalidateTexels(gex_TEXMAP* texmap) {
    enter("gex_InvalidateTexels\n", texmap, gex_type_texmap);
    need(texmap, null_texmap);
    // Prints the registry id, which fits the 32-bit format where a 64-bit address would not. It
    // goes straight to standard output and not through gex_trace.
    std::printf("INVALIDATE texels tm 0x%x\n", texmap->host_id);
}

void gex_GetTexmapTexels2D(gex_TEXMAP* texmap, void* texels, int u, int v) {
    // The trace is the entry trace: it comes before the checks. The buffer
    // shows as the low word of its address, as a 32-bit host printed it.
    gex_trace("gex_GetTexmapTexels2D texels 0x%x u %d v %d\n",
              static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(texels)), u, v);
    gex_check_type(texmap, gex_type_texmap);
    need(texmap, null_texmap);
}

// ---- geogroup

void gex_SetGeogroupFrontMaterial(gex_GEOGROUP* g, gex_MATERIAL* material) {
    enter("gex_SetGeogroupFrontMaterial\n", g, gex_type_geogroup);
    gex_check_type(material, gex_type_material);
    // Geogroup setters skip a null group without a message, and the getters answer null or 0 for
    // it.
    if (g) g->f_material = material;
}

gex_MATERIAL* gex_GetGeogroupFrontMaterial(gex_GEOGROUP* g) {
    enter("gex_GetGeogroupFrontMaterial\n", g, gex_type_geogroup);
    return g ? g->f_material : nullptr;
}

void gex_SetGeogroupBackMaterial(gex_GEOGROUP* g, gex_MATERIAL* material) {
    enter("gex_SetGeogroupBackMaterial\n", g, gex_type_geogroup);
    gex_check_type(material, gex_type_material);
    if (g) g->b_material = material;
}

gex_MATERIAL* gex_GetGeogroupBackMaterial(gex_GEOGROUP* g) {
    enter("gex_GetGeogroupBackMaterial\n", g, gex_type_geogroup);
    // A null answer covers both a null group and a group without a back material.
    return g ? g->b_material : nullptr;
}

void gex_SetGeogroupMaterialLockOn(gex_GEOGROUP* g) {
    enter("gex_SetGeogroupMaterialLockOn\n", g, gex_type_geogroup);
    if (g) g->lock = 1;
}

void gex_SetGeogroupMaterialLockOff(gex_GEOGROUP* g) {
    enter("gex_SetGeogroupMaterialLockOff\n", g, gex_type_geogroup);
    if (g) g->lock = 0;
}

std::int32_t gex_GetGeogroupMaterialLock(gex_GEOGROUP* g) {
    enter("gex_GetGeogroupMaterialLock\n", g, gex_type_geogroup);
    return g ? g->lock : 0;
}

void gex_SetGeogroupDecalDisplace(gex_GEOGROUP* g, int n) {
    enter("gex_SetGeogroupDecalDisplace\n", g, gex_type_geogroup);
    // Stored as a float, which holds whole numbers exactly up to 16777216; 16777217 would read
    // back as 16777216.
    if (g) g->decal_offs = static_cast<float>(n);
}

int gex_GetGeogroupDecalDisplace(gex_GEOGROUP* g) {
    enter("gex_GetGeogroupDecalDisplace\n", g, gex_type_geogroup);
    // The cast cuts off any fraction toward zero, though values stored by the setter are whole.
    return g ? static_cast<int>(g->decal_offs) : 0;
}

void gex_SetGeogroupWireframe(gex_GEOGROUP* g, int on) {
    enter("gex_SetGeogroupWireFrame\n", g, gex_type_geogroup);
    if (!g) return;
    // Wireframe is one bit of `draw_mode`, and the other bits must survive: 0x3 becomes 0x1003
    // when switched on and 0x3 again when switched off. Any nonzero `on` counts as on.
    if (on)
        g->draw_mode |= 0x1000;
    else
        g->draw_mode &= ~0x1000;
}

int gex_GetGeogroupWireframe(gex_GEOGROUP* g) {
    enter("gex_GetGeogroupWireFrame\n", g, gex_type_geogroup);
    // The && binds tighter than the conditional, so a null group gives 0 without being
    // dereferenced.
    return g && (g->draw_mode & 0x1000) ? 1 : 0;
}

// ---- geometry

void gex_SetGeometryGeoType(gex_GEOMETRY* g, std::int32_t type) {
    enter("gex_SetGeometryGeoType\n", g, gex_type_geometry);
    // Changes the label alone; the vertex and connection lists are not converted to suit the new
    // type.
    if (g) g->geometry_type = type;
}

std::int32_t gex_GetGeometryGeoType(gex_GEOMETRY* g) {
    enter("gex_GetGeometryGeoType\n", g, gex_type_geometry);
    return g ? g->geometry_type : 0;
}

void gex_SetGeometryVertexType(gex_GEOMETRY* g, std::int32_t type) {
    enter("gex_SetGeometryVertexType\n", g, gex_type_geometry);
    // A sum of gex_VERTEX_TYPE bits. Coordinates, rgba and a 2D texture make 1 + 4 + 16 = 21, for
    // which gex_floats_per_vertex gives 3 + 4 + 2 = 9. Existing vertices are not rearranged, so
    // the list has to match this layout.
    if (g) g->vertex_type = type;
}

std::int32_t gex_GetGeometryVertexType(gex_GEOMETRY* g) {
    enter("gex_GetGeometryVertexType\n", g, gex_type_geometry);
    return g ? g->vertex_type : 0;
}

void gex_SetGeometryNumVertices(gex_GEOMETRY* g, std::int32_t count) {
    enter("gex_SetGeometryNumVertices\n", g, gex_type_geometry);
    // Only the count changes. `vertices` is not resized, so the list must hold at least this many
    // vertices in the current vertex type.
    if (g) g->num_vertices = count;
}

std::int32_t gex_GetGeometryNumVertices(gex_GEOMETRY* g) {
    enter("gex_GetGeometryNumVertices\n", g, gex_type_geometry);
    return g ? g->num_vertices : 0;
}

void gex_SetGeometryDice(gex_GEOMETRY* g, std::int16_t u, std::int16_t v) {
    gex_trace("gex_SetGeometryDice %d %d\n", u, v);
    gex_check_type(g, gex_type_geometry);
}

void gex_GetGeometryDice(gex_GEOMETRY* g, std::int16_t* u, std::int16_t* v) {
    // The answer is 8 by 8 for every geometry, a null one included, so nothing is read from `g`
    // here.
    enter("gex_GetGeometryDice\n", g, gex_type_geometry);
    *u = 8;
    *v = 8;
}

void gex_OptimiseGeometry(gex_GEOMETRY* g) { enter("gex_OptimizeGeometry\n", g, gex_type_geometry); }
