/*
 * Builds and edits the scene on the host and starts its drawing. Zones and views hang in the lists
 * of the global the_scene; a zone points to a root DCS and a lighting model, and a DCS carries an
 * instance or a light. A typical setter goes through usable, writes the field or moves a counted
 * reference, and ends in flush_on_set; getters stop after the read. Nesting, linking and pruning
 * DCS nodes work differently: they change links and counts on the host first and then send a
 * request of their own.
 */
#include "lib94/api/scene_structure.h"

#include <cstring>

#include "lib94/api/node_access.h"
#include "lib94/link/list_requests.h"
#include "lib94/link/ghost_requests.h"
#include "lib94/nodes/edition.h"
#include "lib94/nodes/node_lists.h"

namespace gex94 {

using namespace api;

// ---- Scene record

void gex_AddZoneToScene(gex_ZONE* zone) { add_item(&the_scene.zone_list, zone); }
// The list is part of the global scene record, so its address is never NULL and needs no guard,
// unlike the lists inside a view or a lighting model.
void gex_AddViewToScene(gex_VIEW* view) { add_item(&the_scene.view_list, view); }
void gex_RemoveZoneFromScene(gex_ZONE* zone) { remove_item(&the_scene.zone_list, zone); }
void gex_RemoveViewFromScene(gex_VIEW* view) { remove_item(&the_scene.view_list, view); }

// Starts a walk over the scene's zones. NULL can mean that the library is not OK as well as that
// there is no zone.
gex_ZONE* gex_GetSceneFirstZone() {
    if (!library_ok()) return nullptr;
    return static_cast<gex_ZONE*>(get_first(&the_scene.zone_list));
}

// Continues the walk that gex_GetSceneFirstZone began. The place is kept with the shared list, so
// two walks at the same time would disturb each other.
gex_ZONE* gex_GetSceneNextZone() {
    if (!library_ok()) return nullptr;
    return static_cast<gex_ZONE*>(get_next(&the_scene.zone_list));
}

// ---- Zones

gex_ZONE* gex_NewZone() { return create_node<gex_ZONE>(gex94_type_zone, gex_init_zone); }

void gex_DeleteZone(gex_ZONE* zone) {
    delete_node(zone, "Attempt to delete NULL zone\n", [](gex_node* node) {
        auto* z = static_cast<gex_ZONE*>(node);
        // Gives back the two references that gex_SetZoneRootDcs and gex_SetZoneLmodel took;
        // without this the DCS and the lighting model would stay counted by a zone that is gone.
        move_reference(z->root_dcs, static_cast<gex_DCS*>(nullptr));
        move_reference(z->lmodel, static_cast<gex_LMODEL*>(nullptr));
    });
}

// The root DCS and the lighting model are counted where they are set, as the
// zone's delete drops them.
void gex_SetZoneRootDcs(gex_ZONE* zone, gex_DCS* dcs) {
    if (!usable(zone, "SetZoneRootDcs on NULL zone\n")) return;
    move_reference(zone->root_dcs, dcs);
    flush_on_set(zone);
}

// The result is borrowed: no reference is taken for the caller. NULL stands for an unset root as
// well as for a refused call.
gex_DCS* gex_GetZoneRootDcs(gex_ZONE* zone) {
    return usable(zone, "Attempt to GetZoneRootDcs NULL zone\n") ? zone->root_dcs : nullptr;
}

void gex_SetZoneLmodel(gex_ZONE* zone, gex_LMODEL* lmodel) {
    if (!usable(zone, "Attempt to SetZoneLmodel on NULL zone\n")) return;
    // The old model loses its reference before the new one gains its own; passing NULL leaves the
    // zone without a model.
    move_reference(zone->lmodel, lmodel);
    flush_on_set(zone);
}

gex_LMODEL* gex_GetZoneLmodel(gex_ZONE* zone) {
    return usable(zone, "Attempt to GetZoneLmodel on NULL zone\n") ? zone->lmodel : nullptr;
}

void gex_SetZoneEnable(gex_ZONE* zone, int flag) {
    if (!usable(zone, "Attempt to SetZoneEnable on NULL zone\n")) return;
    // Stored as given, not reduced to 0 or 1, so gex_GetZoneEnable returns the same number.
    zone->enable = flag;
    flush_on_set(zone);
}

// 0 is also the answer for a NULL zone or while the library is not OK, so it does not prove that
// the zone was disabled.
int gex_GetZoneEnable(gex_ZONE* zone) {
    return usable(zone, "Attempt to GetZoneEnable on NULL zone\n") ? zone->enable : 0;
}

// ---- Views

gex_VIEW* gex_NewView() { return create_node<gex_VIEW>(gex94_type_view, gex_init_view); }

// A view has no single counted references to drop here; its zone list is handled by release_owned
// in node_access.cpp.
void gex_DeleteView(gex_VIEW* view) { delete_node(view, "Attempt to delete NULL view\n", nullptr); }

void gex_AddZoneToView(gex_VIEW* view, gex_ZONE* zone) { add_item(view ? &view->zone_list : nullptr, zone); }
void gex_RemoveZoneFromView(gex_VIEW* view, gex_ZONE* zone) {
    // The conditional keeps a NULL view from being turned into a bogus list address.
    remove_item(view ? &view->zone_list : nullptr, zone);
}

void gex_SetViewMatrix(gex_VIEW* view, const gex_MATRIX m) {
    if (!usable(view, "Attempt to SetViewMatrix on NULL view\n")) return;
    // A matrix parameter is really a pointer, so it can be NULL. It is tested after the view, and
    // the stored matrix is left as it was.
    if (!m) {
        gex_latch_error("Attempt to SetViewMatrix on NULL matrix\n");
        return;
    }
    // The size comes from the member: sizeof m would give only the size of a pointer.
    std::memcpy(view->matrix, m, sizeof view->matrix);
    flush_on_set(view);
}

// On a refused call the caller's matrix is not written, so its old contents must not be taken for
// the view's.
void gex_GetViewMatrix(gex_VIEW* view, gex_MATRIX m) {
    if (!usable(view, "Attempt to GetViewMatrix on NULL view\n")) return;
    if (!m) {
        gex_latch_error("Attempt to GetViewMatrix on NULL matrix\n");
        return;
    }
    std::memcpy(m, view->matrix, sizeof view->matrix);
}

// Both planes are stored before the one flush, so the board is not sent a new hither with an old
// yon. Their order and sign are not checked.
void gex_SetViewClipplanes(gex_VIEW* view, float hither, float yon) {
    if (!usable(view, "Attempt to SetViewClipplanes on NULL view\n")) return;
    view->hither_clip = hither;
    view->yon_clip = yon;
    flush_on_set(view);
}

void gex_GetViewClipplanes(gex_VIEW* view, float* hither, float* yon) {
    if (!usable(view, "Attempt to GetViewClipplanes on NULL view\n")) return;
    put(hither, view->hither_clip);
    put(yon, view->yon_clip);
}

void gex_SetViewBackGround(gex_VIEW* view, float r, float g, float b) {
    if (!usable(view, "Attempt to SetViewBackGround on NULL view\n")) return;
    view->back_color[0] = r;
    view->back_color[1] = g;
    view->back_color[2] = b;
    flush_on_set(view);
}

void gex_GetViewBackGround(gex_VIEW* view, float* r, float* g, float* b) {
    if (!usable(view, "Attempt to GetViewBackGround on NULL view\n")) return;
    put(r, view->back_color[0]);
    put(g, view->back_color[1]);
    put(b, view->back_color[2]);
}

void gex_SetViewFog(gex_VIEW* view, int mode, float r, float g, float b, float near_, float far_) {
    if (!usable(view, "Attempt to SetViewFog on NULL view\n")) return;
    view->fog_enable = mode;
    // Distances come first, then the colour, unlike the parameter order. Colour (0.5, 0.6, 0.7)
    // with near 10 and far 100 is stored as {10, 100, 0.5, 0.6, 0.7}.
    const float fog[5] = {near_, far_, r, g, b};  // the board's order
    std::memcpy(view->fog, fog, sizeof fog);
    flush_on_set(view);
}

void gex_GetViewFog(gex_VIEW* view, int* mode, float* r, float* g, float* b, float* near_, float* far_) {
    if (!usable(view, "Attempt to GetViewFog on NULL view\n")) return;
    // The cast makes both arguments of put agree on int, since it deduces one type from the
    // pointer and the value.
    put(mode, static_cast<int>(view->fog_enable));
    // These indices must match the order in which gex_SetViewFog fills the array: near and far in
    // 0 and 1, the colour in 2 to 4.
    put(near_, view->fog[0]);
    put(far_, view->fog[1]);
    put(r, view->fog[2]);
    put(g, view->fog[3]);
    put(b, view->fog[4]);
}

// Replaces the whole projection window in one call, with a single flush at the end. To change one
// value, read the others with gex_GetViewProjn and pass them back.
void gex_SetViewProjn(gex_VIEW* view, float x_size, float y_size, float x0, float y0, float x1, float y1,
                      float zeye) {
    if (!usable(view, "Attempt to SetViewProjn on NULL view\n")) return;
    view->x_size = x_size;
    view->y_size = y_size;
    view->x0 = x0;
    view->y0 = y0;
    view->x1 = x1;
    view->y1 = y1;
    view->zeye = zeye;
    flush_on_set(view);
}

// Any out argument may be NULL, as put skips it, so a caller can ask for just the values it needs.
void gex_GetViewProjn(gex_VIEW* view, float* x_size, float* y_size, float* x0, float* y0, float* x1, float* y1,
                      float* zeye) {
    if (!usable(view, "Attempt to GetViewProjn on NULL view\n")) return;
    put(x_size, view->x_size);
    put(y_size, view->y_size);
    put(x0, view->x0);
    put(y0, view->y0);
    put(x1, view->x1);
    put(y1, view->y1);
    put(zeye, view->zeye);
}

// ---- DCS nodes

gex_DCS* gex_NewDCS() { return create_node<gex_DCS>(gex94_type_dcs, gex_init_dcs); }

namespace {

// What a DCS's node records of its carrier: an instance's `dcs` is a plain
// pointer, a light's a counted reference.
void attach_carrier(gex_node* node, gex_DCS* dcs) {
    if (node->type_check == gex94_type_instance) {
        static_cast<gex_INSTANCE*>(node)->dcs = dcs;
    } else {
        // This branch takes the node for a light without testing it; gex_SetDcsNode lets only
        // instances and lights through, and a new caller must do the same.
        move_reference(static_cast<gex_LIGHT*>(node)->dcs, dcs);
    }
}

}  // namespace

// The tree links keep their counts until the DCS is pruned, so a linked DCS
// is never freed under its neighbours' pointers.
void gex_DeleteDCS(gex_DCS* dcs) {
    delete_node(dcs, "Attempt to Delete NULL DCS\n", [](gex_node* d) {
        auto* dcs = static_cast<gex_DCS*>(d);
        // Kept in a local, because dcs->node is cleared before the node's own pointer back to this
        // DCS is looked at.
        gex_node* node = dcs->node;
        drop_reference(node);
        dcs->node = nullptr;
        // An instance does not count its carrier: it must not keep a
        // pointer to a DCS that no longer carries it and may be freed.
        if (node && node->type_check == gex94_type_instance && static_cast<gex_INSTANCE*>(node)->dcs == dcs)
            static_cast<gex_INSTANCE*>(node)->dcs = nullptr;
    });
}

// Reports the neighbours in the tree without counting them for the caller. A NULL back means that
// the DCS is not nested or linked under another.
void gex_GetDcsLinkage(gex_DCS* dcs, gex_DCS** back, gex_DCS** child, gex_DCS** sibling) {
    if (!usable(dcs, "Attempt to GetDcsLinkage on NULL DCS\n")) return;
    put(back, dcs->back);
    put(child, dcs->child);
    put(sibling, dcs->sibling);
}

void gex_SetDcsNode(gex_DCS* dcs, gex_node* node) {
    if (!usable(dcs, "Attempt to SetDcsNode on NULL DCS\n")) return;
    // The type is tested before anything changes, so a refused node leaves the earlier attachment
    // in place. A NULL node passes the test and detaches what was there.
    if (node && node->type_check != gex94_type_instance && node->type_check != gex94_type_light) {
        // Only instances and lights ride on a DCS: nothing is attached.
        gex_latch_error("wrong type 0x%x for SetDcsNode\n", static_cast<unsigned>(node->type_check));
        return;
    }
    drop_reference(dcs->node);
    if (node) {
        unhide(node);
        // Sets the pointer from the node to the DCS; dcs->node below is the other direction. A
        // light and its DCS thus count each other, while an instance is counted by its DCS but
        // does not count it.
        attach_carrier(node, dcs);
    }
    dcs->node = node;
    flush_on_set(dcs);
    // Ignores NULL, so detaching needs no branch of its own.
    take_reference(node);
}

gex_node* gex_GetDcsNode(gex_DCS* dcs) {
    return usable(dcs, "Attempt to GetDcsNode on NULL DCS\n") ? dcs->node : nullptr;
}

// Lets a caller tell an instance from a light before casting the result of gex_GetDcsNode. 0
// covers both an empty DCS and a refused call.
int gex_GetDcsNodeType(gex_DCS* dcs) {
    if (!usable(dcs, "Attempt to GetDcsNodeType on NULL DCS\n")) return 0;
    return dcs->node ? static_cast<int>(dcs->node->type_check) : 0;
}

void gex_SetDcsMatrix(gex_DCS* dcs, const gex_MATRIX m) {
    if (!usable(dcs, "Attempt to SetDcsMatrix on NULL DCS\n")) return;
    if (!m) {
        gex_latch_error("Attempt to SetDcsMatrix with NULL matrix\n");
        return;
    }
    // Copies the values, so the caller may reuse its matrix after the call.
    std::memcpy(dcs->matrix, m, sizeof dcs->matrix);
    flush_on_set(dcs);
}

void gex_GetDcsMatrix(gex_DCS* dcs, gex_MATRIX m) {
    if (!usable(dcs, "Attempt to GetDcsMatrix on NULL DCS\n")) return;
    if (!m) {
        gex_latch_error("Attempt to GetDcsMatrix into NULL matrix\n");
        return;
    }
    std::memcpy(m, dcs->matrix, sizeof dcs->matrix);
}

namespace {

// Separate bits of one traversal word: 1 enables the node, 2 the subtree, 3 both.
constexpr std::int32_t node_enable_bit = 1;
constexpr std::int32_t subtree_enable_bit = 2;

// Changes one bit and keeps the rest: clearing the subtree bit in 3 leaves 1. It does not test
// dcs, so callers must pass it through usable first.
void set_traversal_bit(gex_DCS* dcs, std::int32_t bit, int on) {
    if (on)
        dcs->traversal |= bit;
    else
        dcs->traversal &= ~bit;
    flush_on_set(dcs);
}

}  // namespace

void gex_SetDcsNodeEnable(gex_DCS* dcs, int on) {
    if (usable(dcs, "Attempt to SetDcsNodeEnable on NULL DCS\n")) set_traversal_bit(dcs, node_enable_bit, on);
}

void gex_SetDcsSubtreeEnable(gex_DCS* dcs, int on) {
    if (usable(dcs, "Attempt to SetDcsSubtreeEnable on NULL DCS\n")) set_traversal_bit(dcs, subtree_enable_bit, on);
}

int gex_GetDcsNodeEnable(gex_DCS* dcs) {
    if (!usable(dcs, "Attempt to GetDcsNodeEnable on NULL DCS\n")) return 0;
    // Turned into 0 or 1, so callers do not depend on the bit's position; for the subtree bit the
    // bare mask would give 2.
    return (dcs->traversal & node_enable_bit) ? 1 : 0;
}

int gex_GetDcsSubtreeEnable(gex_DCS* dcs) {
    if (!usable(dcs, "Attempt to GetDcsSubtreeEnable on NULL DCS\n")) return 0;
    return (dcs->traversal & subtree_enable_bit) ? 1 : 0;
}

// Overwrites the whole word, including both enable bits: writing 0 switches off the node and the
// subtree together.
void gex_SetDcsNodeTraversal(gex_DCS* dcs, int word) {
    // Comes before the usable check, so in other editions even a NULL DCS passes without a latched
    // error.
    if (current_edition() != Edition::L) return;
    if (!usable(dcs, "Attempt to SetDcsNodeTraversal on NULL DCS\n")) return;
    dcs->traversal = word;
    flush_on_set(dcs);
}

int gex_GetDcsNodeTraversal(gex_DCS* dcs) {
    // Other editions report 0 whatever the word holds; there the two enable getters still read
    // their bits.
    if (current_edition() != Edition::L) return 0;
    return usable(dcs, "Attempt to GetDcsNodeTraversal on NULL DCS\n") ? dcs->traversal : 0;
}

// The tree edits run whatever the OK flag says. A DCS that already has a
// `back` is linked elsewhere: linking it again would leave two DCSs pointing
// at it, so the edit is refused.
namespace {

// Holds all in which a nest and a link differ, so that edit_tree needs one body for both. The
// notes on the messages name the DCSs whose host ids are printed, in order.
struct tree_edit {
    gex_DCS* gex_DCS::*field;  // `child` for a nest, `sibling` for a link
    const char* null_holder;   // with the added DCS
    const char* null_added;    // with the holder
    const char* holder_taken;  // with the holder and the added DCS
    const char* added_taken;   // with the added DCS and the holder
    // Called last, with the holder first, once the host links are in place.
    void (*request)(gex_DCS*, gex_DCS*);
};

constexpr tree_edit nest_edit = {
    &gex_DCS::child,
    "attempt to Nest 0x%x to a NULL parent\n",
    "attempt to Nest 0x%x with a NULL child\n",
    "parent 0x%x already has child 0x%x in NestDCS\n",
    "child 0x%x already has parent 0x%x in NestDCS\n",
    __gex_nest_dcs,
};

constexpr tree_edit link_edit = {
    &gex_DCS::sibling,
    "attempt to Link 0x%x to a NULL bro\n",
    "attempt to Link 0x%x with a NULL sis\n",
    "bro 0x%x already has sibling 0x%x in LinkDCS\n",
    "sis 0x%x already has bro 0x%x in LinkDCS\n",
    __gex_link_dcs,
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
// All four checks come before the first change, so a refused edit leaves links and counts
// untouched and sends no request.
void edit_tree(const tree_edit& edit, gex_DCS* holder, gex_DCS* added) {
    if (!holder) {
        // With both arguments NULL there is no id to print, and 0 stands in.
        gex_latch_error(edit.null_holder, added ? added->host_id : 0u);
        return;
    }
    if (!added) {
        gex_latch_error(edit.null_added, holder->host_id);
        return;
    }
    unhide(holder);
    unhide(added);
    // Only the slot of this edit matters: a DCS that has a child can still gain a sibling.
    if (holder->*edit.field) {
        gex_latch_error(edit.holder_taken, holder->host_id, added->host_id);
        return;
    }
    if (added->back) {
        gex_latch_error(edit.added_taken, added->host_id, holder->host_id);
        return;
    }
    // back names the holder for a nest and for a link alike. Nesting A under P and linking B to A
    // gives P.child = A, A.back = P, A.sibling = B and B.back = A.
    added->back = holder;
    holder->*edit.field = added;
    // One link counts both of its ends. In the example above the links give P one reference, A two
    // and B one; gex_PruneDCS returns them in pairs.
    take_reference(holder);
    take_reference(added);
    edit.request(holder, added);
}
#pragma GCC diagnostic pop

}  // namespace

void gex_NestDCS(gex_DCS* parent, gex_DCS* child) { edit_tree(nest_edit, parent, child); }
// The first argument gets the second as its sibling and becomes its back. As a parent has a single
// child slot, further children are reached through such links.
void gex_LinkDCS(gex_DCS* sis, gex_DCS* bro) { edit_tree(link_edit, sis, bro); }

void gex_PruneDCS(gex_DCS* dcs) {
    if (!dcs) {
        gex_latch_error("attempt to prune NULL DCS\n");
        return;
    }
    unhide(dcs);
    // Saved because dcs->back is cleared before the references are dropped and the request is
    // sent.
    gex_DCS* back = dcs->back;
    if (!back) {
        gex_latch_error("attempt to prune DCS 0x%x has no parent\n", dcs->host_id);
        return;
    }
    // back does not tell which link leads here, so both slots are compared. The DCS's own child
    // and sibling stay as they are: whatever hangs from them leaves the tree along with it.
    if (back->child == dcs) {
        back->child = nullptr;
    } else if (back->sibling == dcs) {
        back->sibling = nullptr;
    } else {
        // Neither slot points here, so the links contradict each other; nothing is changed and no
        // request goes out.
        gex_latch_error("badly formed tree discovered in PruneDCS 0x%x\n", dcs->host_id);
        return;
    }
    dcs->back = nullptr;
    // Undoes the two references that edit_tree took for this link, one for each end.
    drop_reference(dcs);
    drop_reference(back);
    __gex_prune_dcs(back, dcs);
}

// ---- Instances

gex_INSTANCE* gex_NewInstance() { return create_node<gex_INSTANCE>(gex94_type_instance, gex_init_instance); }

void gex_DeleteInstance(gex_INSTANCE* inst) {
    delete_node(inst, "Attempt to Delete NULL instance\n", [](gex_node* node) {
        auto* i = static_cast<gex_INSTANCE*>(node);
        // Drops the references taken by the instance setters. The dcs field is not among them,
        // because an instance does not count its carrier.
        move_reference(i->object, static_cast<gex_OBJECT*>(nullptr));
        move_reference(i->forcelod, static_cast<gex_LOD*>(nullptr));
        move_reference(i->f_material, static_cast<gex_MATERIAL*>(nullptr));
        move_reference(i->b_material, static_cast<gex_MATERIAL*>(nullptr));
        move_reference(i->f_texture, static_cast<gex_TEXTURE*>(nullptr));
        move_reference(i->b_texture, static_cast<gex_TEXTURE*>(nullptr));
    });
}

namespace {

// T is deduced from both the field and the value, so storing a texture in a material slot does not
// compile. A NULL value empties the slot.
template <class T>
void set_instance_reference(gex_INSTANCE* inst, T* gex_INSTANCE::*field, T* value, const char* message) {
    if (!usable(inst, message)) return;
    move_reference(inst->*field, value);
    flush_on_set(inst);
}

template <class T>
T get_instance_field(gex_INSTANCE* inst, T gex_INSTANCE::*field, const char* message) {
    // T{} is NULL for the pointer fields and 0 for the integer ones, which lets one getter serve
    // both kinds.
    return usable(inst, message) ? inst->*field : T{};
}

}  // namespace

void gex_SetInstanceObject(gex_INSTANCE* inst, gex_OBJECT* object) {
    set_instance_reference(inst, &gex_INSTANCE::object, object, "Attempt to SetInstanceObject on NULL inst\n");
}
gex_OBJECT* gex_GetInstanceObject(gex_INSTANCE* inst) {
    return get_instance_field(inst, &gex_INSTANCE::object, "Attempt to GetInstanceObject on NULL object\n");
}
// Passing NULL takes the forced LOD away again and drops its reference.
void gex_SetInstForceLOD(gex_INSTANCE* inst, gex_LOD* lod) {
    set_instance_reference(inst, &gex_INSTANCE::forcelod, lod, "Attempt to SetInstForceLOD on NULL inst\n");
}
gex_LOD* gex_GetInstForceLOD(gex_INSTANCE* inst) {
    return get_instance_field(inst, &gex_INSTANCE::forcelod, "Attempt to GetInstForceLOD on NULL inst\n");
}
// Front and back are separate slots with separate counts: one material set on both sides holds two
// references from this instance.
void gex_SetInstanceFrontMtl(gex_INSTANCE* inst, gex_MATERIAL* mtl) {
    set_instance_reference(inst, &gex_INSTANCE::f_material, mtl, "Attempt to SetInstanceFrontMtl on NULL inst\n");
}
void gex_SetInstanceBackMtl(gex_INSTANCE* inst, gex_MATERIAL* mtl) {
    set_instance_reference(inst, &gex_INSTANCE::b_material, mtl, "Attempt to SetInstanceBackMtl on NULL inst\n");
}
gex_MATERIAL* gex_GetInstFrontMtl(gex_INSTANCE* inst) {
    return get_instance_field(inst, &gex_INSTANCE::f_material, "Attempt to GetInstFrontMtl on NULL inst\n");
}
gex_MATERIAL* gex_GetInstBackMtl(gex_INSTANCE* inst) {
    return get_instance_field(inst, &gex_INSTANCE::b_material, "Attempt to GetInstBackMtl on NULL inst\n");
}
void gex_SetInstanceFrontTex(gex_INSTANCE* inst, gex_TEXTURE* tex) {
    set_instance_reference(inst, &gex_INSTANCE::f_texture, tex, "Attempt to SetInstanceFrontTex on NULL inst\n");
}
void gex_SetInstanceBackTex(gex_INSTANCE* inst, gex_TEXTURE* tex) {
    set_instance_reference(inst, &gex_INSTANCE::b_texture, tex, "Attempt to SetInstanceBackTex on NULL inst\n");
}
// Borrowed from the instance, like the other pointers read this way: setting another texture or
// deleting the instance drops the reference behind it.
gex_TEXTURE* gex_GetInstFrontTex(gex_INSTANCE* inst) {
    return get_instance_field(inst, &gex_INSTANCE::f_texture, "Attempt to GetInstFrontTex on NULL inst\n");
}
gex_TEXTURE* gex_GetInstBackTex(gex_INSTANCE* inst) {
    return get_instance_field(inst, &gex_INSTANCE::b_texture, "Attempt to GetInstBackTex on NULL inst\n");
}

// Billboard and intersect are plain numbers without a count, so they are stored directly and not
// through set_instance_reference.
void gex_SetInstBillboard(gex_INSTANCE* inst, int flag) {
    if (!usable(inst, "Attempt to SetInstBillboard on NULL inst\n")) return;
    inst->billboard = flag;
    flush_on_set(inst);
}
void gex_SetInstIntersect(gex_INSTANCE* inst, int flag) {
    if (!usable(inst, "Attempt to SetInstIntersect on NULL inst\n")) return;
    inst->intersect = flag;
    flush_on_set(inst);
}
int gex_GetInstBillboard(gex_INSTANCE* inst) {
    return get_instance_field(inst, &gex_INSTANCE::billboard, "Attempt to GetInstBillboard on NULL inst\n");
}
int gex_GetInstIntersect(gex_INSTANCE* inst) {
    return get_instance_field(inst, &gex_INSTANCE::intersect, "Attempt to GetInstIntersect on NULL inst\n");
}

// ---- Lighting models and lights

gex_LMODEL* gex_NewLmodel() { return create_node<gex_LMODEL>(gex94_type_lmodel, gex_init_lmodel); }

// No drop function is needed: a lighting model holds its lights through a list, which
// release_owned handles.
void gex_DeleteLmodel(gex_LMODEL* lmodel) { delete_node(lmodel, "Attempt to delete NULL Lmodel\n", nullptr); }

void gex_AddLightToLmodel(gex_LMODEL* lmodel, gex_LIGHT* light) {
    add_item(lmodel ? &lmodel->light_list : nullptr, light);
}
void gex_RemoveLightFromLmodel(gex_LMODEL* lmodel, gex_LIGHT* light) {
    remove_item(lmodel ? &lmodel->light_list : nullptr, light);
}

// Starts the walk over the model's lights; gex_GetLmodelNextLight carries on from the place kept
// with the list.
gex_LIGHT* gex_GetLmodelFirstLight(gex_LMODEL* lmodel) {
    if (!usable(lmodel, "Attempt to GetLmodelFirstLight on NULL Lmodel\n")) return nullptr;
    return static_cast<gex_LIGHT*>(get_first(&lmodel->light_list));
}

gex_LIGHT* gex_GetLmodelNextLight(gex_LMODEL* lmodel) {
    if (!usable(lmodel, "Attempt to GetLmodelNextLight on NULL Lmodel\n")) return nullptr;
    return static_cast<gex_LIGHT*>(get_next(&lmodel->light_list));
}

gex_LIGHT* gex_NewLight() { return create_node<gex_LIGHT>(gex94_type_light, gex_init_light); }

void gex_DeleteLight(gex_LIGHT* light) {
    delete_node(light, "Attempt to delete NULL light\n", [](gex_node* node) {
        // Gives back the reference to the carrying DCS that attach_carrier took; an instance has
        // no such step.
        move_reference(static_cast<gex_LIGHT*>(node)->dcs, static_cast<gex_DCS*>(nullptr));
    });
}

void gex_SetLightType(gex_LIGHT* light, int type) {
    if (!usable(light, "Attempt to SetLightType on NULL light\n")) return;
    // The type is not checked against a set of known values; whatever is passed is stored and
    // sent.
    light->light_type = type;
    flush_on_set(light);
}

int gex_GetLightType(gex_LIGHT* light) {
    return usable(light, "Attempt to GetLightType on NULL light\n") ? light->light_type : 0;
}

void gex_SetLightColor(gex_LIGHT* light, float r, float g, float b) {
    if (!usable(light, "Attempt to SetLightColor on NULL light\n")) return;
    light->color[0] = r;
    light->color[1] = g;
    light->color[2] = b;
    flush_on_set(light);
}

void gex_GetLightColor(gex_LIGHT* light, float* r, float* g, float* b) {
    if (!usable(light, "Attempt to GetLightColor on NULL light\n")) return;
    put(r, light->color[0]);
    put(g, light->color[1]);
    put(b, light->color[2]);
}

// The pair is stored in the order given, without a check that one radius is the larger, and is
// read back in that order.
void gex_SetLightRadii(gex_LIGHT* light, float a, float b) {
    if (!usable(light, "Attempt to SetLightRadii on NULL light\n")) return;
    light->radius[0] = a;
    light->radius[1] = b;
    flush_on_set(light);
}

void gex_GetLightRadii(gex_LIGHT* light, float* a, float* b) {
    if (!usable(light, "Attempt to GetLightRadii on NULL light\n")) return;
    put(a, light->radius[0]);
    put(b, light->radius[1]);
}

void gex_SetLightUmbra(gex_LIGHT* light, float a, float b) {
    if (!usable(light, "Attempt to SetLightUmbra on NULL light\n")) return;
    light->umbra[0] = a;
    light->umbra[1] = b;
    flush_on_set(light);
}

// A refused call leaves both out arguments unwritten, so they need a value beforehand.
void gex_GetLightUmbra(gex_LIGHT* light, float* a, float* b) {
    if (!usable(light, "Attempt to GetLightUmbra on NULL light\n")) return;
    put(a, light->umbra[0]);
    put(b, light->umbra[1]);
}

// ---- Drawing

void gex_DrawScene(int arg) {
    // Does nothing once an error is latched, and the caller gets no sign of it from this call.
    if (library_ok()) ghost_gex_draw_scene(arg);
}

// Answers 1 while the library is not OK, so a loop that polls for the end of a frame does not spin
// forever after an error.
int gex_DrawSceneComplete() { return library_ok() ? ghost_gex_draw_scene_complete() : 1; }

void gex_WaitSceneComplete() {
    // For the same reason the wait returns at once when the library is not OK.
    if (library_ok()) ghost_gex_wait_draw_scene_complete();
}

}  // namespace gex94
