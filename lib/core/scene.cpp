/*
 * Builds and edits the host's scene graph and sends the matching requests to the board. Creation
 * goes through one template that sizes a node for the current build; zones and lights also join
 * the scene's lists there. Lists are changed through add_item and remove_item, while the DCS tree
 * and the node chains are plain pointers edited here, with a ghost_gex call for each change. In
 * the object hierarchy the owner's list and the child's parent describe the same link and have to
 * change together. detach_node cuts these links for a node about to be freed, reusing the removal
 * calls.
 */
#include "scene.h"

#include <cstdio>

#include "build_profile.h"
#include "display_2d.h"
#include "library_globals.h"
#include "node_check.h"
#include "node_edit.h"
#include "node_init.h"
#include "node_layout.h"
#include "node_lists.h"
#include "warn.h"
#include "lib/link/ghost_requests.h"

namespace {

// Messages name nodes by host id, which is stable from run to run.
unsigned id(const gex_node* node) { return node ? node->host_id : 0u; }
// Both helpers give 0 for NULL, so a report about a missing node needs no check at the call.
unsigned handle(const gex_node* node) { return node ? node->remote : 0u; }

// The size depends on the build as well as the type, so it is asked for at run time instead of
// using sizeof(T). T must be the struct that belongs to type, because the cast is not checked.
template <class T>
T* create(gex_TYPE type) {
    return static_cast<T*>(new_node(gex::node_size(type, gex::current_build()), type, gex_initialiser_of(type)));
}

// The n-th item of a list, without moving its cursor.
gex_node* nth_item(const gex_superlist* list, int n) {
    if (n < 0) return nullptr;
    // n is compared before it is decremented: for n = 2 the first two entries see 2 and 1, and the
    // third sees 0 and is returned. A list of two items runs out first and gives NULL.
    for (const gex_list* entry = list->head; entry; entry = entry->next)
        if (n-- == 0) return entry->item;
    return nullptr;
}

// The caller learns of a failure only through this report, since nothing is returned.
void remove_from_scene(gex_superlist* list, gex_node* node, const char* what) {
    if (!remove_item(list, node))
        gex_node_report(gex_warn_warn, "Failed to remove %s 0x%x (0x%x) from scene\n", what, id(node), handle(node));
}

// A hierarchy removal clears the child's parent only once the child is
// known to be in the owner's list.
template <class Child, class Owner>
void remove_child(gex_superlist* list, Owner* owner, Child* child, const char* failure) {
    // The list decides membership, not child->parent. A child that is not listed keeps its parent,
    // so a mistaken call cannot cut its link to another owner.
    if (!child || !find_item(list, child, nullptr)) {
        remove_item(list, child);  // warns that the item is not there
        std::printf(failure, id(child), handle(child), id(owner), handle(owner));
        return;
    }
    // The child may have been added to another owner since, and parent then names the newer one,
    // which must stay.
    if (child->parent == owner) child->parent = nullptr;
    remove_item(list, child);
}

// The parent is set whether or not add_item accepts the child. A caller that needs to know has to
// search the list afterwards, as gex_AddLodToObject does.
template <class Child, class Owner>
void add_child(gex_superlist* list, Owner* owner, Child* child) {
    if (child) child->parent = owner;
    add_item(list, child);
}

// These are the types detach_node casts to gex_chain_node to reach chain_dcs, so a type added here
// must derive from that struct.
bool is_chain_type(gex_TYPE type) {
    return type == gex_type_view || type == gex_type_instance || type == gex_type_light;
}

// Shared ending for the deletes that have no work of their own to do before free_node.
void delete_node(gex_node* node, const char* null_message) {
    if (!node) {
        gex_node_report(gex_warn_warn, "%s", null_message);
        return;
    }
    free_node(node);
}

}  // namespace

// ---- Creation

gex_ZONE* gex_NewZone() {
    auto* zone = create<gex_ZONE>(gex_type_zones);
    if (zone) gex_AddZoneToScene(zone);
    return zone;
}

// Views and DCSs are not listed in the scene at creation. gex_GetSceneView and gex_GetSceneDCS
// find them only after gex_AddViewToScene or gex_AddDCSToScene.
gex_VIEW* gex_NewView() { return create<gex_VIEW>(gex_type_view); }
gex_DCS* gex_NewDCS() { return create<gex_DCS>(gex_type_dcs); }
gex_INSTANCE* gex_NewInstance() { return create<gex_INSTANCE>(gex_type_instance); }

gex_LIGHT* gex_NewLight() {
    auto* light = create<gex_LIGHT>(gex_type_light);
    // Lights have no separate call for joining the scene, so this is where they are listed;
    // gex_DeleteLight is the counterpart.
    if (light) add_item(&the_scene.lights, light);
    return light;
}

gex_TEXTURE* gex_NewTexture() { return create<gex_TEXTURE>(gex_type_texture); }
gex_TEXMAP* gex_NewTexmap() { return create<gex_TEXMAP>(gex_type_texmap); }
gex_MATERIAL* gex_NewMaterial() { return create<gex_MATERIAL>(gex_type_material); }
gex_RAMP* gex_NewRamp() { return create<gex_RAMP>(gex_type_ramp); }
gex_OBJECT* gex_NewObject() { return create<gex_OBJECT>(gex_type_object); }
gex_LOD* gex_NewLod() { return create<gex_LOD>(gex_type_lod); }
gex_GEOGROUP* gex_NewGeogroup() { return create<gex_GEOGROUP>(gex_type_geogroup); }
gex_GEOMETRY* gex_NewGeometry() { return create<gex_GEOMETRY>(gex_type_geometry); }

// ---- Deletion

void gex_DeleteZone(gex_ZONE* zone) {
    if (!zone) {
        gex_node_report(gex_warn_warn, "Attempt to Delete NULL ZONE\n");
        return;
    }
    gex_check_type(zone, gex_type_zones);
    // Undoes the listing made by gex_NewZone. If the removal fails, that is reported and the zone
    // is freed all the same.
    gex_RemoveZoneFromScene(zone);
    free_node(zone);
}

void gex_DeleteView(gex_VIEW* view) {
    gex_check_type(view, gex_type_view);
    delete_node(view, "Attempt to delete NULL view\n");
}

void gex_DeleteDCS(gex_DCS* dcs) {
    gex_check_type(dcs, gex_type_dcs);
    delete_node(dcs, "Attempt to Delete NULL DCS\n");
}

void gex_DeleteInstance(gex_INSTANCE* instance) {
    gex_check_type(instance, gex_type_instance);
    delete_node(instance, "Attempt to Delete NULL instance\n");
}

void gex_DeleteLight(gex_LIGHT* light) {
    if (!light) {
        gex_node_report(gex_warn_warn, "Attempt to delete NULL light\n");
        return;
    }
    gex_check_type(light, gex_type_light);
    remove_item(&the_scene.lights, light);
    free_node(light);
}

void gex_DeleteTexture(gex_TEXTURE* texture) {
    gex_check_type(texture, gex_type_texture);
    delete_node(texture, "Attempt to delete NULL texture\n");
}

void gex_DeleteTexmap(gex_TEXMAP* texmap) {
    if (!texmap) {
        gex_node_report(gex_warn_warn, "Attempt to delete NULL texmap\n");
        return;
    }
    gex_check_type(texmap, gex_type_texmap);
    // clear() may keep the storage it empties, so shrink_to_fit asks for that to be given back
    // before the node goes to free_node.
    texmap->texels.clear();
    texmap->texels.shrink_to_fit();
    free_node(texmap);
}

void gex_DeleteTexMap(gex_TEXMAP* texmap) { gex_DeleteTexmap(texmap); }

void gex_DeleteMaterial(gex_MATERIAL* material) {
    gex_check_type(material, gex_type_material);
    delete_node(material, "Attempt to delete NULL material\n");
}

void gex_DeleteRamp(gex_RAMP* ramp) {
    gex_check_type(ramp, gex_type_ramp);
    delete_node(ramp, "Attempt to delete NULL ramp\n");
}

void gex_DeleteObject(gex_OBJECT* object) {
    gex_check_type(object, gex_type_object);
    delete_node(object, "Attempt to delete NULL object\n");
}

void gex_DeleteLod(gex_LOD* lod) {
    gex_check_type(lod, gex_type_lod);
    delete_node(lod, "Attempt to delete NULL lod\n");
}

void gex_DeleteGeogroup(gex_GEOGROUP* geogroup) {
    gex_check_type(geogroup, gex_type_geogroup);
    delete_node(geogroup, "Attempt to delete NULL geogroup\n");
}

void gex_DeleteGeometry(gex_GEOMETRY* geometry) {
    gex_check_type(geometry, gex_type_geometry);
    delete_node(geometry, "Attempt to delete NULL geometry\n");
}

// ---- Scene lists

void gex_AddZoneToScene(gex_ZONE* zone) {
    gex_check_type(zone, gex_type_zones);
    add_item(&the_scene.zones, zone);
}

void gex_RemoveZoneFromScene(gex_ZONE* zone) {
    gex_check_type(zone, gex_type_zones);
    remove_from_scene(&the_scene.zones, zone, "zone");
}

void gex_AddViewToScene(gex_VIEW* view) {
    gex_check_type(view, gex_type_view);
    add_item(&the_scene.views, view);
}

void gex_RemoveViewFromScene(gex_VIEW* view) {
    gex_trace("gex_RemoveViewFromScene 0x%x\n", id(view));
    gex_check_type(view, gex_type_view);
    remove_from_scene(&the_scene.views, view, "view");
}

void gex_AddDCSToScene(gex_DCS* dcs) {
    gex_check_type(dcs, gex_type_dcs);
    add_item(&the_scene.dcss, dcs);
}

void gex_RemoveDCSFromScene(gex_DCS* dcs) {
    gex_trace("gex_RemoveDCSFromScene 0x%x\n", id(dcs));
    gex_check_type(dcs, gex_type_dcs);
    remove_from_scene(&the_scene.dcss, dcs, "dcs");
}

// ---- Object hierarchy

int gex_AddLodToObject(gex_OBJECT* object, gex_LOD* lod) {
    gex_check_type(object, gex_type_object);
    gex_check_type(lod, gex_type_lod);
    // A NULL object is passed on as a NULL list, so that add_item does the reporting and lod_list
    // is not reached through a NULL pointer.
    if (!object) {
        add_item(nullptr, lod);  // warns
        return 0;
    }
    add_child(&object->lod_list, object, lod);
    // add_child returns nothing, so the list itself is searched. The result is also nonzero for a
    // LOD that was listed before the call.
    return find_item(&object->lod_list, lod, nullptr) != nullptr;
}

void gex_RemoveLodFromObject(gex_OBJECT* object, gex_LOD* lod) {
    gex_trace("gex_RemoveLodFromObject 0x%x 0x%x\n", id(object), id(lod));
    gex_check_type(object, gex_type_object);
    gex_check_type(lod, gex_type_lod);
    if (!object) {
        remove_item(nullptr, lod);
        return;
    }
    // remove_child fills the four fields with the child's id and handle, then the owner's id and
    // handle, so the text must keep that order.
    remove_child(&object->lod_list, object, lod, "Failed to remove lod 0x%x (0x%x) from object 0x%x (0x%x)\n");
}

void gex_AddGeogroupToLod(gex_LOD* lod, gex_GEOGROUP* geogroup) {
    gex_check_type(lod, gex_type_lod);
    gex_check_type(geogroup, gex_type_geogroup);
    if (!lod) {
        add_item(nullptr, geogroup);
        return;
    }
    add_child(&lod->geogroup_list, lod, geogroup);
}

void gex_RemoveGeogroupFromLod(gex_LOD* lod, gex_GEOGROUP* geogroup) {
    gex_trace("gex_RemoveGeogroupFromLod 0x%x 0x%x\n", id(lod), id(geogroup));
    gex_check_type(lod, gex_type_lod);
    gex_check_type(geogroup, gex_type_geogroup);
    if (!lod) {
        remove_item(nullptr, geogroup);
        return;
    }
    remove_child(&lod->geogroup_list, lod, geogroup, "Failed to remove ggroup 0x%x (0x%x) from lod 0x%x (0x%x)\n");
}

void gex_AddGeometryToGeogroup(gex_GEOGROUP* geogroup, gex_GEOMETRY* geometry) {
    gex_check_type(geogroup, gex_type_geogroup);
    gex_check_type(geometry, gex_type_geometry);
    if (!geogroup) {
        add_item(nullptr, geometry);
        return;
    }
    add_child(&geogroup->geometry_list, geogroup, geometry);
}

void gex_RemoveGeometryFromGeogroup(gex_GEOGROUP* geogroup, gex_GEOMETRY* geometry) {
    gex_trace("gex_RemoveGeometryFromGeogroup 0x%x 0x%x\n", id(geogroup), id(geometry));
    gex_check_type(geogroup, gex_type_geogroup);
    gex_check_type(geometry, gex_type_geometry);
    if (!geogroup) {
        remove_item(nullptr, geometry);
        return;
    }
    remove_child(&geogroup->geometry_list, geogroup, geometry,
                 "Failed to remove geometry 0x%x (0x%x) from ggroup 0x%x (0x%x)\n");
}

// ---- DCS tree

void gex_AddDCSToDCS(gex_DCS* parent, gex_DCS* child) {
    gex_check_type(parent, gex_type_dcs);
    gex_check_type(child, gex_type_dcs);
    if (!parent) {
        gex_node_report(gex_warn_warn, "attempt to add dcs 0x%x to a NULL parent\n", id(child));
        return;
    }
    if (!child) {
        gex_node_report(gex_warn_warn, "attempt to add a NULL dcs to dcs 0x%x\n", id(parent));
        return;
    }
    // A DCS under itself or its own descendant would make the tree a cycle.
    for (const gex_DCS* up = parent; up; up = up->parent) {
        // The walk starts at parent itself, so parent == child is caught in the first step. With A
        // over B over C, adding A under C visits C, B and A, and is refused there.
        if (up == child) {
            gex_node_report(gex_warn_warn, "attempt to add dcs 0x%x under itself or its own descendant 0x%x\n",
                            id(child), id(parent));
            return;
        }
    }
    // Unlinking also clears child->sibling; otherwise the append below would drag the old parent's
    // later children along. Re-adding a child to its own parent moves it to the end: A, B, C
    // becomes B, C, A when A is added again.
    if (child->parent) gex_RemoveDCSFromDCS(child->parent, child);

    child->parent = parent;
    if (!parent->child) {
        parent->child = child;
    } else {
        gex_DCS* last = parent->child;
        while (last->sibling) last = last->sibling;
        last->sibling = child;
    }
    // Reached only once the host tree has changed; the refusals above return without a request to
    // the board.
    ghost_gex_link_dcs(parent, child);
}

void gex_RemoveDCSFromDCS(gex_DCS* parent, gex_DCS* child) {
    gex_trace("gex_RemoveDCSFromDCS 0x%x 0x%x\n", id(parent), id(child));
    gex_check_type(parent, gex_type_dcs);
    gex_check_type(child, gex_type_dcs);
    if (!parent || !child) {
        gex_node_report(gex_warn_warn, "NULL node in RemoveDCSFromDCS 0x%x from 0x%x\n", id(child), id(parent));
        return;
    }
    auto badly_formed = [&] {
        gex_node_report(gex_warn_warn, "badly formed DCS tree in RemoveDCS 0x%x from 0x%x\n", id(parent), id(child));
    };
    // Tested before any pointer is written, so a child of another DCS is refused with both trees
    // unchanged.
    if (child->parent != parent) {
        badly_formed();
        return;
    }
    if (parent->child == child) {
        parent->child = child->sibling;
    } else {
        // The link to child is held by the sibling in front of it, so the walk stops one short.
        // With A, B, C and child C it stops at B, whose sibling becomes NULL. Running off the end
        // means that child->parent and the sibling list disagree.
        gex_DCS* before = parent->child;
        while (before && before->sibling != child) before = before->sibling;
        if (!before) {
            badly_formed();
            return;
        }
        before->sibling = child->sibling;
    }
    // These are cleared only after child->sibling has been used to close the gap; doing it earlier
    // would lose the siblings that follow.
    child->parent = nullptr;
    child->sibling = nullptr;
    ghost_gex_prune_dcs(parent, child);
}

// ---- Node chains

int addNodeToDCS(gex_DCS* dcs, gex_chain_node* node) {
    if (!dcs) {
        gex_node_report(gex_warn_warn, "attempt to add node to NULL DCS\n");
        return 0;
    }
    if (!node) {
        gex_node_report(gex_warn_warn, "attempt to add NULL node to DCS\n");
        return 0;
    }
    // `chain_dcs` also catches the last node of a chain, whose `next_node`
    // is NULL: adding it again would loop the chain or splice two chains.
    if (node->next_node || node->chain_dcs) {
        gex_node_report(gex_warn_warn, "error in AddNodeToDCS - node already connected\n");
        return 0;
    }
    // The board request goes out before the host chain changes, unlike in the DCS tree, where it
    // follows the edit.
    ghost_gex_add_dcs_item(dcs, node);
    // The old head must be stored in next_node before dcs->nodes is overwritten, or the rest of
    // the chain would be lost. Adding N to A, B gives N, A, B.
    node->next_node = dcs->nodes;
    node->chain_dcs = dcs;
    dcs->nodes = node;
    return 1;
}

int gex_AddInstanceToDCS(gex_DCS* dcs, gex_INSTANCE* instance) {
    gex_trace("gex_AddInstanceToDCS 0x%x 0x%x\n", id(dcs), id(instance));
    gex_check_type(dcs, gex_type_dcs);
    gex_check_type(instance, gex_type_instance);
    return addNodeToDCS(dcs, instance);
}

int gex_RemoveNodeFromDCS(gex_DCS* dcs, gex_chain_node* node) {
    if (!dcs) {
        gex_node_report(gex_warn_warn, "attempt to remove node to NULL DCS\n");
        return 0;
    }
    if (!node) {
        gex_node_report(gex_warn_warn, "attempt to remove NULL from DCS\n");
        return 0;
    }
    // link is the address of the pointer that leads to the node, be it dcs->nodes or some
    // next_node, so the head needs no case of its own. For the chain A, B and node B it ends at
    // A's next_node.
    gex_chain_node** link = &dcs->nodes;
    while (*link && *link != node) link = &(*link)->next_node;
    if (!*link) {
        gex_node_report(gex_warn_warn, "gex_RemoveNodeFromDCS failed to find node 0x%x\n", id(node));
        return 0;
    }
    ghost_gex_remove_dcs_item(dcs, node);
    *link = node->next_node;
    // addNodeToDCS refuses a node with either field set, so both are cleared to let it be added
    // again.
    node->next_node = nullptr;
    node->chain_dcs = nullptr;
    return 1;
}

int gex_RemoveInstanceFromDCS(gex_DCS* dcs, gex_INSTANCE* instance) {
    gex_trace("gex_RemoveInstanceFromDCS 0x%x 0x%x\n", id(dcs), id(instance));
    gex_check_type(dcs, gex_type_dcs);
    gex_check_type(instance, gex_type_instance);
    return gex_RemoveNodeFromDCS(dcs, instance);
}

// ---- Indexed access

gex_ZONE* gex_GetSceneZone(int n) {
    gex_trace("gex_GetSceneZone\n");
    // The cast relies on the list holding only zones; the item's type is not tested here.
    return static_cast<gex_ZONE*>(nth_item(&the_scene.zones, n));
}

gex_VIEW* gex_GetSceneView(int n) {
    gex_trace("gex_GetSceneView\n");
    return static_cast<gex_VIEW*>(nth_item(&the_scene.views, n));
}

gex_DCS* gex_GetSceneDCS(int n) {
    gex_trace("gex_GetSceneDCS\n");
    return static_cast<gex_DCS*>(nth_item(&the_scene.dcss, n));
}

gex_DCS* gex_GetDCSChildDCS(gex_DCS* dcs, int n) {
    gex_trace("gex_GetDCSChildDCS\n");
    gex_check_type(dcs, gex_type_dcs);
    if (!dcs || n < 0) return nullptr;
    // n = 0 gives the first child, and an n past the last one leaves child NULL.
    gex_DCS* child = dcs->child;
    while (child && n-- > 0) child = child->sibling;
    return child;
}

gex_DCS* gex_GetDCSParentDCS(gex_DCS* dcs) {
    gex_trace("gex_GetDCSParentDCS\n");
    gex_check_type(dcs, gex_type_dcs);
    return dcs ? dcs->parent : nullptr;
}

gex_INSTANCE* gex_GetDCSInstance(gex_DCS* dcs, int n) {
    gex_trace("gex_GetDCSInstance\n");
    gex_check_type(dcs, gex_type_dcs);
    if (!dcs) {
        gex_node_report(gex_warn_warn, "NULL dcs in GetDCSInstance\n");
        return nullptr;
    }
    // The type is tested first, so n counts instances alone. In the chain light, I1, I2 with n =
    // 2, the light leaves n at 2, I1 lowers it to 1 and I2 to 0, which returns I2. As nodes are
    // added at the head, n = 1 is the instance added last.
    for (gex_chain_node* node = dcs->nodes; node; node = node->next_node)
        if (node->type_check == gex_type_instance && --n == 0) return static_cast<gex_INSTANCE*>(node);
    return nullptr;
}

gex_LOD* gex_GetObjectLod(gex_OBJECT* object, int n) {
    gex_trace("gex_GetObjectLod\n");
    gex_check_type(object, gex_type_object);
    return object ? static_cast<gex_LOD*>(nth_item(&object->lod_list, n)) : nullptr;
}

gex_GEOGROUP* gex_GetLodGeogroup(gex_LOD* lod, int n) {
    gex_trace("gex_GetLodGeogroup\n");
    gex_check_type(lod, gex_type_lod);
    return lod ? static_cast<gex_GEOGROUP*>(nth_item(&lod->geogroup_list, n)) : nullptr;
}

gex_GEOMETRY* gex_GetGeogroupGeometry(gex_GEOGROUP* geogroup, int n) {
    gex_trace("gex_GetGeogroupGeometry\n");
    gex_check_type(geogroup, gex_type_geogroup);
    return geogroup ? static_cast<gex_GEOMETRY*>(nth_item(&geogroup->geometry_list, n)) : nullptr;
}

// ---- Drawing

int gex_DrawScene() {
    gex_trace("gex_DrawScene\n");
    // The wait must stay ahead of the request, or a new frame could be asked for before the
    // previous one is acknowledged.
    gex_WaitSceneComplete();
    return ghost_gex_draw_scene(1);
}

int gex_DrawSceneComplete() {
    gex_trace("gex_DrawSceneComplete\n");
    return ghost_gex_draw_scene_complete();
}

void gex_WaitSceneComplete() {
    gex_trace("gex_WaitSceneComplete\n");
    ghost_gex_wait_draw_scene_complete();
}

// ---- Detaching a node before it is freed

namespace {

// Empties a list the node owns; its children forget their parent.
template <class Child>
void release_children(gex_superlist* list, gex_node* owner) {
    // The head is read afresh each round, since a removal takes it off the list. After a failed
    // removal it would stay in place, so the break keeps the loop from running forever.
    while (list->head) {
        auto* child = static_cast<Child*>(list->head->item);
        if (child && child->parent == owner) child->parent = nullptr;
        if (!remove_item(list, child)) break;
    }
}

// The parent field is reached through the struct that type_check names. DCS parents are left out
// because detach_node settles the tree itself.
void clear_parent_if(gex_node* node, const gex_node* owner) {
    switch (node->type_check) {
        case gex_type_lod: {
            auto* lod = static_cast<gex_LOD*>(node);
            if (lod->parent == owner) lod->parent = nullptr;
            break;
        }
        case gex_type_geogroup: {
            auto* g = static_cast<gex_GEOGROUP*>(node);
            if (g->parent == owner) g->parent = nullptr;
            break;
        }
        case gex_type_geometry: {
            auto* g = static_cast<gex_GEOMETRY*>(node);
            if (g->parent == owner) g->parent = nullptr;
            break;
        }
        default: break;
    }
}

}  // namespace

namespace gex {

// Cuts the links a node owns first, then its place on a DCS chain, then the lists that hold it.
// node must not be NULL, and type_check must still be valid, because the casts depend on it.
void detach_node(gex_node* node) {
    switch (node->type_check) {
        case gex_type_object: release_children<gex_LOD>(&static_cast<gex_OBJECT*>(node)->lod_list, node); break;
        case gex_type_lod: release_children<gex_GEOGROUP>(&static_cast<gex_LOD*>(node)->geogroup_list, node); break;
        case gex_type_geogroup:
            release_children<gex_GEOMETRY>(&static_cast<gex_GEOGROUP*>(node)->geometry_list, node);
            break;
        case gex_type_dcs: {
            auto* dcs = static_cast<gex_DCS*>(node);
            // The older builds' linked DCSs: a successor's `parent` is a back
            // link to its predecessor, not a tree parent. Undo such links on
            // both sides, on the board as well, before the tree is looked at.
            if (dcs->parent && dcs->parent->sibling == dcs && dcs->parent->child != dcs) {
                // The board is told while both pointers still name the pair. dcs->parent is
                // cleared last, as the lines before it read through it.
                ghost_gex_prune_dcs(dcs->parent, dcs);
                dcs->parent->sibling = nullptr;
                dcs->parent = nullptr;
            }
            // In a tree a sibling shares this DCS's parent, so a sibling whose parent is dcs
            // itself marks the linked form. For X, D, Y, deleting D cuts X from D above and D from
            // Y here; X and Y are not joined.
            if (dcs->sibling && dcs->sibling->parent == dcs) {
                ghost_gex_prune_dcs(dcs, dcs->sibling);
                dcs->sibling->parent = nullptr;
                dcs->sibling = nullptr;
            }
            if (dcs->parent) gex_RemoveDCSFromDCS(dcs->parent, dcs);
            while (dcs->child) {
                gex_DCS* child = dcs->child;
                gex_RemoveDCSFromDCS(dcs, child);
                // gex_RemoveDCSFromDCS returns nothing, so an unchanged first child is the sign
                // that it refused.
                if (dcs->child == child) break;  // a tree the host cannot mend
            }
            while (dcs->nodes) {
                gex_chain_node* attached = dcs->nodes;
                // This field is separate from chain_dcs and gex_RemoveNodeFromDCS does not clear
                // it, so it would go on pointing at the freed DCS.
                if (attached->dcs == dcs) attached->dcs = nullptr;
                if (!gex_RemoveNodeFromDCS(dcs, attached)) break;
            }
            break;
        }
        default: break;
    }
    if (node->type_check == gex_type_view) gex2d_forget_view(static_cast<gex_VIEW*>(node));
    if (is_chain_type(node->type_check)) {
        auto* chained = static_cast<gex_chain_node*>(node);
        // chain_dcs names the DCS whose chain holds the node; NULL means there is no chain to
        // leave.
        if (chained->chain_dcs) gex_RemoveNodeFromDCS(chained->chain_dcs, chained);
    }
    while (!node->held_by.empty()) {
        gex_superlist* list = node->held_by.back();
        // The parent link is cleared only when it names the node that owns this list; a list
        // without a gexnode has no such owner.
        if (list->gexnode) clear_parent_if(node, list->gexnode);
        // If the removal fails, the entry is popped by hand so that the loop still comes to an
        // end.
        if (!remove_item(list, node)) node->held_by.pop_back();
    }
}

}  // namespace gex
