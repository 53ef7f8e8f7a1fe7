/*
 * Creates, links, copies, joins and frees the records below a file, from objects down to single
 * nodes. Each level's free first frees the chain below it, so one call on an object or a file
 * takes down the whole subtree. The single frees unlink their record from its owner first, whereas
 * the chain frees leave the owner's head and tail as they were. Nodes come singly or from a block
 * that lives until its last node is released. Objects and patches pass through an optional hook,
 * which can refuse them, before they are linked.
 */
#include "filelib/zef_objects.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "filelib/jrw_stream.h"
#include "filelib/zef_chain.h"
#include "filelib/zef_lists.h"
#include "filelib/zef_materials.h"
#include "filelib/zef_messages.h"
#include "filelib/zef_node_lists.h"
#include "filelib/zef_open.h"
#include "filelib/zef_strings.h"

namespace {

// One hook of each kind serves the whole program; while it is NULL, adds go straight to linking.
zefObjectAddHook object_add_hook = nullptr;
zefPatchAddHook patch_add_hook = nullptr;

// Pairs a type code with its data record. Data must be the struct that free_geometry_data casts to
// for the same type, or the record would be deleted as the wrong type. If the data cannot be
// allocated the geometry goes too, so the caller gets a complete pair or NULL.
template <class Data>
zefGeometry* typed_geometry(std::int32_t type) {
    zefGeometry* geometry = zefCreateGeometry();
    if (!geometry) return nullptr;
    geometry->data = new (std::nothrow) Data;
    if (!geometry->data) {
        delete geometry;
        return nullptr;
    }
    geometry->type = type;
    return geometry;
}

template <class Node>
Node* single_node(const char* operation) {
    Node* node = new (std::nothrow) Node;
    if (!node) zef_form_message(operation, zef_form::M, false);
    return node;
}

// zef_release_node deletes a block through a zefNodeBlock pointer; the virtual destructor of the
// base is what lets that delete reach this array.
template <class Node>
struct node_block : zefNodeBlock {
    std::unique_ptr<Node[]> nodes;
};

// Allocates n nodes as one array, which the caller may index from the returned pointer. Their next
// fields stay NULL, so the caller links them. A count of 0 or less gives NULL without a message;
// only a count above INT32_MAX or a failed allocation is reported.
template <class Node>
Node* block_of_nodes(std::int64_t n, const char* operation) {
    if (n <= 0 || n > INT32_MAX) {
        if (n > INT32_MAX) zef_form_message(operation, zef_form::M, false);
        return nullptr;
    }
    auto* block = new (std::nothrow) node_block<Node>;
    if (block) block->nodes.reset(new (std::nothrow) Node[static_cast<std::size_t>(n)]);
    if (!block || !block->nodes) {
        delete block;
        zef_form_message(operation, zef_form::M, false);
        return nullptr;
    }
    // The limit checked above keeps this narrowing exact. Each release takes one off the count, so
    // a block of 3 is deleted with its third released node, and a node that is never released
    // keeps the whole array alive.
    block->count = static_cast<std::int32_t>(n);
    // The back pointer makes zef_release_node count down; without it, the node would be deleted on
    // its own although it lies inside an array.
    for (std::int64_t i = 0; i < n; ++i) block->nodes[i].block = block;
    return block->nodes.get();
}

template <class Node>
int free_node(Node* node, int (*unlink)(Node*), const char* operation) {
    if (!node) {
        zef_form_message(operation, zef_form::A, true);
        return 1;
    }
    // Unlinking has to come first: a list may still point at the node, and its memory can be gone
    // after the release.
    unlink(node);
    zef_release_node(node);
    return 0;
}

// The string is freed apart from the node, since zefTextNode has no destructor to do it. Clearing
// the pointer matters for a node from a block, whose memory stays until the whole block goes.
void free_text_node(zefTextNode* node) {
    std::free(node->text);
    node->text = nullptr;
    zef_release_node(node);
}

// Does not touch the owner's head, tail or count, so the owner must be on its way out too or have
// those fields reset by the caller.
template <class Node>
int free_node_chain(Node* head) {
    zef_chain::free_all(head, [](Node* node) { zef_release_node(node); });
    return 0;
}

// The type alone decides which struct the untyped data pointer is cast to. A geometry that holds
// data must therefore not be given a type that uses another struct.
void free_geometry_data(zefGeometry* geometry) {
    switch (geometry->type) {
    case zef_polygon: case zef_tristrip: case zef_polystrip: {
        auto* data = static_cast<zefStripData*>(geometry->data);
        if (data) free_node_chain(data->head);
        delete data;
        break;
    }
    case zef_pmesh: {
        auto* data = static_cast<zefPmeshData*>(geometry->data);
        if (data) {
            free_node_chain(data->vertex_head);
            free_node_chain(data->connection_head);
        }
        delete data;
        break;
    }
    case zef_spherelist: {
        auto* data = static_cast<zefSphereListData*>(geometry->data);
        if (data) free_node_chain(data->head);
        delete data;
        break;
    }
    case zef_line: {
        auto* data = static_cast<zefLineData*>(geometry->data);
        if (data) free_node_chain(data->head);
        delete data;
        break;
    }
    case zef_text: {
        auto* data = static_cast<zefTextData*>(geometry->data);
        if (data) zef_chain::free_all(data->head, free_text_node);
        delete data;
        break;
    }
    default: break;  // no data record of a known kind
    }
    geometry->data = nullptr;
}

void free_geometry_record(zefGeometry* geometry) {
    free_geometry_data(geometry);
    delete geometry;
}

void free_patch_record(zefPatch* patch) {
    zefFreeGeometryChain(patch->geometry_head);
    zefFreeSurfaceStrings(&patch->surface);
    // The special needs its own free because zefFreeSurfaceStrings covers just the three names.
    zefFreeString(patch->surface.special);
    delete patch;
}

void free_lod_record(zefLOD* lod) {
    zefFreePatchChain(lod->patch_head);
    delete lod;
}

void free_object_record(zefObject* object) {
    zefFreeLODChain(object->lod_head);
    zefFreeSurfaceStrings(&object->surface);
    zefFreeString(object->surface.special);
    delete object;
}

// Moves every child of B's list to the end of A's.
template <class Parent, class Child, class Owner>
void join_children(Parent* a, Parent* b, Child* Parent::*head, Child* Parent::*tail, Owner* Child::*owner) {
    // The callback gives each moved child its new owner; otherwise the child would keep pointing
    // at B, which the join functions free right afterwards.
    zef_chain::splice(a->*head, a->*tail, b->*head, b->*tail, [a, owner](Child* child) { child->*owner = a; });
}

}  // namespace

zefObject* zefCreateObject() { return new (std::nothrow) zefObject; }
zefPatch* zefCreatePatch() { return new (std::nothrow) zefPatch; }
zefLOD* zefCreateLOD() { return new (std::nothrow) zefLOD; }
zefGeometry* zefCreateGeometry() { return new (std::nothrow) zefGeometry; }
zefGeometry* zefCreatePolygon() { return typed_geometry<zefStripData>(zef_polygon); }
zefGeometry* zefCreateTristrip() { return typed_geometry<zefStripData>(zef_tristrip); }
zefGeometry* zefCreatePolystrip() { return typed_geometry<zefStripData>(zef_polystrip); }
zefGeometry* zefCreatePmesh() { return typed_geometry<zefPmeshData>(zef_pmesh); }
zefGeometry* zefCreateSphereList() { return typed_geometry<zefSphereListData>(zef_spherelist); }
zefGeometry* zefCreateLine() { return typed_geometry<zefLineData>(zef_line); }
zefGeometry* zefCreateText() { return typed_geometry<zefTextData>(zef_text); }

zefVertex* zefCreateVertex() { return single_node<zefVertex>("zefCreateVertex"); }
zefVertList* zefCreateVertList() { return single_node<zefVertList>("zefCreateVertList"); }
zefSphereNode* zefCreateSphere() { return single_node<zefSphereNode>("zefCreateSphere"); }
zefLineNode* zefCreateLineNode() { return single_node<zefLineNode>("zefCreateLineNode"); }
zefTextNode* zefCreateTextNode() { return single_node<zefTextNode>("zefCreateTextNode"); }
zefVertex* zefCreateVertexBlock(std::int64_t n) { return block_of_nodes<zefVertex>(n, "zefCreateVertexBlock"); }
zefVertList* zefCreateVertListBlock(std::int64_t n) {
    return block_of_nodes<zefVertList>(n, "zefCreateVertListBlock");
}
zefSphereNode* zefCreateSphereBlock(std::int64_t n) { return block_of_nodes<zefSphereNode>(n, "zefCreateSphereBlock"); }
zefLineNode* zefCreateLineNodeBlock(std::int64_t n) {
    return block_of_nodes<zefLineNode>(n, "zefCreateLineNodeBlock");
}
zefTextNode* zefCreateTextNodeBlock(std::int64_t n) {
    return block_of_nodes<zefTextNode>(n, "zefCreateTextNodeBlock");
}

// Overwrites the pointers without freeing anything, so it suits a surface that owns no strings
// yet. For one already in use, zefResetSurface frees first.
void zefInitSurface(zefSurface* surface) { *surface = zefSurface{}; }

void zefResetSurface(zefSurface* surface) {
    // The name goes too: the template has none, and dropping it would leak it.
    zefFreeSurfaceStrings(surface);
    zefFreeString(surface->special);
    zefInitSurface(surface);
}

void zefCpySurface(zefSurface* destination, const zefSurface* source) {
    // Copying a surface onto itself must stop here, as the frees below would destroy the very
    // strings to be copied.
    if (destination == source) return;
    zefFreeSurfaceStrings(destination);
    zefFreeString(destination->special);
    *destination = *source;
    // The assignment above left both surfaces pointing at the same strings. Each pointer is now
    // replaced by a copy of its own, or freeing one surface would leave the other dangling.
    destination->name = zefStrDup(source->name);
    destination->front_name = zefStrDup(source->front_name);
    destination->back_name = zefStrDup(source->back_name);
    destination->special = source->special ? zefCpyString(source->special) : nullptr;
}

int zefSetSurface(zefSurface* destination, const zefSurface* source) {
    if (!destination || !source) {
        zef_say("zefSetSurface Error! NULL pointer given\n");
        return 1;
    }
    zefCpySurface(destination, source);
    return 0;
}

void zefFreeSurfaceStrings(zefSurface* surface) {
    std::free(surface->name);
    std::free(surface->front_name);
    std::free(surface->back_name);
    // With the pointers cleared, a second call does nothing, because free accepts NULL.
    surface->name = surface->front_name = surface->back_name = nullptr;
}

// Returns 0 for equal and 1 for different, with no ordering. The surface's own name is left out,
// so two surfaces that differ only in name count as equal.
int zefCmpSurface(const zefSurface* a, const zefSurface* b) {
    if (a == b) return 0;
    if (!a || !b) return 1;
    if (a->front_mode != b->front_mode || zefStrCmp(a->front_name, b->front_name) != 0) return 1;
    if (a->back_mode != b->back_mode || zefStrCmp(a->back_name, b->back_name) != 0) return 1;
    if (a->plane != b->plane || a->facet != b->facet || a->decal != b->decal) return 1;
    if (a->draw_mode != b->draw_mode) return 1;
    // Line width counts only when the surface is not drawn filled: widths 1 and 3 are equal in
    // mode 0 but different in mode 1.
    if (a->draw_mode != 0 && a->line_width != b->line_width) return 1;
    if (a->vertex != b->vertex) return 1;
    return zefCmpString(a->special, b->special) != 0 ? 1 : 0;
}

zefSurface* zefGetObjectSurface(zefObject* object) {
    if (!object) {
        zef_form_message("zefGetObjectSurface", zef_form::B, false);
        return nullptr;
    }
    // Points into the object itself, so it is valid only as long as the object and must not be
    // freed by the caller.
    return &object->surface;
}

zefSurface* zefGetPatchSurface(zefPatch* patch) {
    if (!patch) {
        zef_form_message("zefGetPatchSurface", zef_form::B, false);
        return nullptr;
    }
    return &patch->surface;
}

void zefSetObjectAddHook(zefObjectAddHook hook) { object_add_hook = hook; }
void zefSetPatchAddHook(zefPatchAddHook hook) { patch_add_hook = hook; }

// Returns 0 when linked, 1 for a NULL argument and 2 when the hook refused. After 2 the object has
// been freed and the caller must not use it again.
int zefAddObject(zefFile* file, zefObject* object) {
    if (!file || !object) {
        zef_form_message("zefAddObject", zef_form::A, true);
        return 1;
    }
    // An object can be in one list only, as it has a single next field. It leaves its old file
    // before the hook runs, so a refusal also removes it from there.
    if (object->file) zefUnlinkObject(object);
    // Only a return of exactly 1 refuses; any other value lets the object in.
    if (object_add_hook && object_add_hook(object) == 1) {
        zefFreeObject(object);
        return 2;
    }
    object->next = nullptr;
    zef_chain::append(file->object_head, file->object_tail, object);
    object->file = file;
    return 0;
}

int zefAddPatch(zefLOD* lod, zefPatch* patch) {
    if (!lod || !patch) {
        zef_form_message("zefAddPatch", zef_form::A, true);
        return 1;
    }
    if (patch->lod) zefUnlinkPatch(patch);
    if (patch_add_hook && patch_add_hook(patch) == 1) {
        // Only the record: the hook's owner may still hold the geometry.
        delete patch;
        return 2;
    }
    patch->next = nullptr;
    zef_chain::append(lod->patch_head, lod->patch_tail, patch);
    patch->lod = lod;
    return 0;
}

// Moves B's LODs to the end of A's and then frees B. A keeps its own surface; B's surface is lost
// with the record.
int zefJoinObject(zefObject* a, zefObject* b) {
    if (!a || !b) {
        zef_error("zefJoinObject error : NULL pointer given\n");
        return 1;
    }
    if (a == b) return 1;  // joining a record into itself would free it
    zefUnlinkObject(b);
    join_children(a, b, &zefObject::lod_head, &zefObject::lod_tail, &zefLOD::object);
    // This also frees whatever chain B still heads, so the children must have left B's list by
    // now.
    free_object_record(b);
    return 0;
}

int zefJoinLOD(zefLOD* a, zefLOD* b) {
    if (!a || !b) {
        zef_error("zefJoinLOD error : NULL pointer given\n");
        return 1;
    }
    // Joining a record into itself would end with A being freed, so it is rejected before anything
    // is unlinked.
    if (a == b) return 1;
    zefUnlinkLOD(b);
    join_children(a, b, &zefLOD::patch_head, &zefLOD::patch_tail, &zefPatch::lod);
    free_lod_record(b);
    return 0;
}

int zefJoinPatch(zefPatch* a, zefPatch* b) {
    if (!a || !b) {
        zef_error("zefJoinPatch error : NULL pointer given\n");
        return 1;
    }
    if (a == b) return 1;
    zefUnlinkPatch(b);
    join_children(a, b, &zefPatch::geometry_head, &zefPatch::geometry_tail, &zefGeometry::patch);
    free_patch_record(b);
    return 0;
}

int zefGetGeometryType(const zefGeometry* geometry) {
    if (!geometry) {
        zef_form_message("zefGetGeometryType", zef_form::A, false);
        // 0 is also the type of a record fresh from zefCreateGeometry, so it does not by itself
        // prove a NULL argument.
        return 0;
    }
    return geometry->type;
}

// Setting a reference on an implicit LOD turns its distances into the pair 0 and -1; clearing the
// flag makes such an LOD implicit again. A new LOD with -1 and 0 becomes 0 and -1 with flag 1,
// then -1 and -1 with flag 0. One with 0 and 50 keeps its range both times.
int zefSetLODReference(zefLOD* lod, int flag, const float point[4]) {
    if (!lod) {
        zef_say("zefSetLODReference error : NULL pointer given\n");
        return 1;
    }
    lod->reference_flag = flag;
    if (flag) {
        // A NULL point sets the flag but keeps the reference stored earlier.
        if (point) std::memcpy(lod->reference, point, sizeof lod->reference);
        if (lod->in_distance < 0) {
            lod->in_distance = 0;
            lod->out_distance = -1;
        }
    } else if (lod->in_distance == 0 && !(lod->out_distance > 0)) {
        // Only the in distance is put back, since a negative value there is what marks an LOD as
        // implicit.
        lod->in_distance = -1;
    }
    return 0;
}

int zefCmpLOD(const zefLOD* a, const zefLOD* b) {
    if (!a || !b) {
        zef_error("zefCmpLOD error : NULL pointer given\n");
        return 1;
    }
    if (a == b) return 0;
    if (a->in_distance == -1.0f) return 0;
    if (a->out_distance != b->out_distance) return 1;
    if (!a->reference_flag) return 1;
    for (int i = 0; i < 3; ++i)
        if (a->reference[i] != b->reference[i]) return 1;
    return 0;
}

int zefFreeGeometry(zefGeometry* geometry) {
    if (!geometry) {
        zef_form_message("zefFreeGeometry", zef_form::A, true);
        return 1;
    }
    zefUnlinkGeometry(geometry);
    free_geometry_record(geometry);
    return 0;
}
// Frees the given geometry and all that follow it without unlinking them. The patch's head and
// tail are left for the caller to clear, as zefFreeFileGeometry does.
int zefFreeGeometryChain(zefGeometry* geometry) {
    zef_chain::free_all(geometry, free_geometry_record);
    return 0;
}
int zefFreePatch(zefPatch* patch) {
    if (!patch) {
        zef_form_message("zefFreePatch", zef_form::A, true);
        return 1;
    }
    zefUnlinkPatch(patch);
    free_patch_record(patch);
    return 0;
}
int zefFreePatchChain(zefPatch* patch) {
    zef_chain::free_all(patch, free_patch_record);
    return 0;
}
int zefFreeLOD(zefLOD* lod) {
    if (!lod) {
        zef_form_message("zefFreeLOD", zef_form::A, true);
        return 1;
    }
    zefUnlinkLOD(lod);
    free_lod_record(lod);
    return 0;
}
int zefFreeLODChain(zefLOD* lod) {
    zef_chain::free_all(lod, free_lod_record);
    return 0;
}
int zefFreeObject(zefObject* object) {
    if (!object) {
        zef_form_message("zefFreeObject", zef_form::A, true);
        return 1;
    }
    zefUnlinkObject(object);
    free_object_record(object);
    return 0;
}
int zefFreeObjectChain(zefObject* object) {
    zef_chain::free_all(object, free_object_record);
    return 0;
}

int zefFreeVertex(zefVertex* v) { return free_node(v, zefUnlinkVertex, "zefFreeVertex"); }
int zefFreeVertexChain(zefVertex* v) { return free_node_chain(v); }
int zefFreeVertList(zefVertList* c) { return free_node(c, zefUnlinkVERTLIST, "zefFreeVertList"); }
int zefFreeVertListChain(zefVertList* c) { return free_node_chain(c); }
int zefFreeSphereNode(zefSphereNode* s) { return free_node(s, zefUnlinkSphereNode, "zefFreeSphereNode"); }
int zefFreeSphereNodeChain(zefSphereNode* s) { return free_node_chain(s); }
int zefFreeLineNode(zefLineNode* n) { return free_node(n, zefUnlinkLineNode, "zefFreeLineNode"); }
int zefFreeLineNodeChain(zefLineNode* n) { return free_node_chain(n); }
// Text nodes do not go through free_node, whose plain release would leave the string behind.
int zefFreeTextNode(zefTextNode* n) {
    if (!n) {
        zef_form_message("zefFreeTextNode", zef_form::A, true);
        return 1;
    }
    zefUnlinkTextNode(n);
    free_text_node(n);
    return 0;
}
int zefFreeTextNodeChain(zefTextNode* n) {
    zef_chain::free_all(n, free_text_node);
    return 0;
}

// Drops the geometries but keeps objects, LODs and patches with their surfaces, so the file's
// structure can still be walked afterwards.
int zefFreeFileGeometry(zefFile* file) {
    if (!file) {
        zef_error("zefFreeFileGeometry error : NULL pointer given\n");
        return 1;
    }
    for (zefObject* o = file->object_head; o; o = o->next)
        for (zefLOD* l = o->lod_head; l; l = l->next)
            for (zefPatch* p = l->patch_head; p; p = p->next) {
                zefFreeGeometryChain(p->geometry_head);
                // The patch stays in use, so both ends must be cleared; a later append or free
                // would otherwise follow freed geometries.
                p->geometry_head = p->geometry_tail = nullptr;
            }
    return 0;
}

// Frees everything the file record owns and then the record itself, so no pointer to the file or
// to anything in its lists may be used afterwards.
int zefFreeFile(zefFile* file) {
    if (!file) {
        zef_error("zefFreeFile error : NULL pointer given\n");
        return 1;
    }
    zefFreeObjectChain(file->object_head);
    zefFreeMaterialChain(file->material_head);
    zefFreeTextureChain(file->texture_head);
    zefFreeRampChain(file->ramp_head);
    zefFreeString(file->comment);
    std::free(file->name);
    // Closing takes the file record, so it has to happen before the delete.
    zefCloseFile(file);
    delete file;
    return 0;
}

// Does the same as zefFreeFile; only the name in the NULL message differs.
int zefKillFile(zefFile* file) {
    if (!file) {
        zef_error("zefKillFile error : NULL pointer given\n");
        return 1;
    }
    return zefFreeFile(file);
}
