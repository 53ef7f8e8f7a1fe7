/*
 * Implements the list operations of the file model as a few templates, which the exported
 * functions bind to a member type, an owner pointer and a head and tail. Records such as textures,
 * LODs and patches hang directly on their owner; nodes such as vertices hang inside the
 * type-dependent data of a geometry, so their list is first looked up from the geometry's type and
 * carries a count as well. A member's owner pointer tells whether it is in a list, and adds use it
 * to detach the member from its old owner first. Unlinking frees nothing. A separate doubly linked
 * list of keyed entries closes the file.
 */
#include "filelib/zef_lists.h"

#include <new>

#include "filelib/zef_chain.h"
#include "filelib/zef_messages.h"
#include "filelib/zef_node_lists.h"
#include "filelib/zef_strings.h"

namespace {

// Takes a record out of its owner's list (head and tail named by member
// pointers of the owner).
template <class Member, class Owner>
int unlink_record(Member* member, Owner* Member::*owner, Member* Owner::*head, Member* Owner::*tail,
                  const char* operation) {
    if (!member) {
        zef_form_message(operation, zef_form::A, true);
        return 1;
    }
    // The list to change is found through the member's own owner pointer, so callers pass no
    // owner. A member without one counts as already unlinked, and a second unlink succeeds without
    // doing anything.
    Owner* from = member->*owner;
    if (!from) return 0;
    zef_chain::remove(from->*head, from->*tail, member);
    // Clearing the owner marks the member as free to add elsewhere or to delete. Since next is
    // cleared too, a loop that unlinks while it walks has to fetch the next member before the
    // unlink.
    member->*owner = nullptr;
    member->next = nullptr;
    return 0;
}

// Null comes back both for a null owner and for an empty list; only the null owner is reported.
// The form affects only the message, not the result.
template <class Member, class Owner>
Member* first_of(Owner* owner, Member* Owner::*head, const char* operation, zef_form form) {
    if (!owner) {
        zef_form_message(operation, form, false);
        return nullptr;
    }
    return owner->*head;
}

// Reads the link alone and doesn't look at the owner, so the last member and an unlinked one both
// give null without a message.
template <class Member>
Member* next_of(Member* member, const char* operation, zef_form form) {
    if (!member) {
        zef_form_message(operation, form, false);
        return nullptr;
    }
    return member->next;
}

// A record has no link to its predecessor, so the search starts from the owner's head. Walking a
// whole list backwards this way costs a search for every step. A member without an owner gives
// null silently.
template <class Member, class Owner>
Member* previous_of(Member* member, Owner* Member::*owner, Member* Owner::*head, const char* operation) {
    if (!member) {
        zef_form_message(operation, zef_form::A, false);
        return nullptr;
    }
    Owner* from = member->*owner;
    return from ? zef_chain::previous(from->*head, member) : nullptr;
}

// Linear search in list order; with equal names the one nearest the head wins. Null means that no
// member matched.
template <class Member>
Member* find_named(Member* head, const char* name) {
    for (Member* at = head; at; at = at->next)
        if (zefStrCmp(at->name, name) == 0) return at;
    return nullptr;
}

// Node families.
template <class Node>
zef_node_list<Node> node_list_or_message(zefGeometry* geometry) {
    // The null pointer is never read. Its type alone selects the zef_nodes_of overload, and so the
    // node family. The result tests false when the geometry's type has no list of that family, and
    // the message then names the family's head lookup instead of the operation that was called.
    auto list = zef_nodes_of(geometry, static_cast<const Node*>(nullptr));
    if (!list) zef_type_message(zef_head_lookup_name(static_cast<const Node*>(nullptr)), geometry->type);
    return list;
}

// Works like unlink_record, but must go through the geometry's type to reach the list and its
// count. Returns 0 for a node that is in no geometry, and 4 if the geometry's type doesn't carry
// this kind of node, in which case the node keeps its owner and link.
template <class Node>
int unlink_node(Node* node, const char* operation) {
    if (!node) {
        zef_form_message(operation, zef_form::A, true);
        return 1;
    }
    if (!node->geometry) return 0;
    auto list = node_list_or_message<Node>(node->geometry);
    if (!list) return 4;
    // Only a node that really is in the list changes the count.
    if (zef_chain::remove(*list.head, *list.tail, node)) --*list.count;
    // Cleared even when the removal did not find the node in the list, so a node with a wrong
    // owner pointer still ends up detached, and the count stays as it was.
    node->geometry = nullptr;
    node->next = nullptr;
    return 0;
}

// Appends at the tail, so nodes keep the order in which they are added. Adding a node to the
// geometry it is already in moves it to the end: with A, B, C, adding A again gives B, C, A and
// the count goes 3, 2, 3.
template <class Node>
int add_node(zefGeometry* geometry, Node* node, const char* operation) {
    if (!geometry || !node) {
        zef_form_message(operation, zef_form::A, true);
        return 1;
    }
    // This comes before the check of the new geometry's type. When that check fails with 4, a node
    // unlinked here stays out of its old list and remains the caller's to add again or free.
    if (node->geometry) unlink_node(node, operation);
    auto list = node_list_or_message<Node>(geometry);
    if (!list) return 4;
    ++*list.count;
    zef_chain::append(*list.head, *list.tail, node);
    node->geometry = geometry;
    return 0;
}

// An empty list gives null just as a wrong geometry type does, but only the wrong type is
// reported. count_of can tell the two apart.
template <class Node>
Node* first_node(zefGeometry* geometry, const char* operation) {
    if (!geometry) {
        zef_form_message(operation, zef_form::A, false);
        return nullptr;
    }
    auto list = node_list_or_message<Node>(geometry);
    return list ? *list.head : nullptr;
}

template <class Node>
Node* previous_node(Node* node, const char* operation) {
    if (!node) {
        zef_form_message(operation, zef_form::A, false);
        return nullptr;
    }
    // A node outside any geometry has no predecessor, which is a normal answer here and not an
    // error, so nothing is reported.
    if (!node->geometry) return nullptr;
    auto list = node_list_or_message<Node>(node->geometry);
    return list ? zef_chain::previous(*list.head, node) : nullptr;
}

// Unlike first_node, this puts the name of the called function in the type message and can hand
// out the tail as well. The type of the tail argument decides the node family, even when the
// pointer is null.
template <class Node>
Node* node_head(zefGeometry* geometry, Node** tail, const char* operation) {
    if (!geometry) {
        zef_form_message(operation, zef_form::A, false);
        return nullptr;
    }
    auto list = zef_nodes_of(geometry, static_cast<const Node*>(nullptr));
    if (!list) {
        zef_type_message(operation, geometry->type);
        return nullptr;
    }
    // Written only on success. After a null geometry or a wrong type the caller's variable keeps
    // its old value, so it should be set beforehand if it is read without checking.
    if (tail) *tail = *list.tail;
    return *list.head;
}

// Changes the number alone and links or removes no node; a negative amount lowers it. add_node and
// unlink_node keep the count themselves, so calling this for nodes that went through them would
// count those twice.
template <class Node>
int increment_count(zefGeometry* geometry, int amount, const char* operation) {
    if (!geometry) {
        zef_form_message(operation, zef_form::A, false);
        return 1;
    }
    auto list = zef_nodes_of(geometry, static_cast<const Node*>(nullptr));
    if (!list) {
        zef_type_message(operation, geometry->type);
        return 4;
    }
    *list.count += amount;
    return 0;
}

// Returns the stored number without walking the list, so it is right only as long as code that
// links nodes by hand also adjusts it. An empty list gives 0, and -1 is kept for a null geometry
// or a type without such nodes.
template <class Node>
int count_of(zefGeometry* geometry, const char* operation) {
    if (!geometry) {
        zef_form_message(operation, zef_form::A, false);
        return -1;
    }
    auto list = zef_nodes_of(geometry, static_cast<const Node*>(nullptr));
    if (!list) {
        zef_type_message(operation, geometry->type);
        return -1;
    }
    return *list.count;
}

}  // namespace

// Where the node kinds live.
zef_node_list<zefVertex> zef_vertices_of(zefGeometry* g) {
    // The type is the only sign of what data points to, so it must be tested before the cast.
    // Polygons, tristrips and polystrips share one layout, while a pmesh holds its vertices next
    // to its connections. The geometry itself must not be null; the templates above check that
    // before they ask. Other types yield an empty result, which callers test as false.
    switch (g->type) {
    case zef_polygon: case zef_tristrip: case zef_polystrip: {
        auto* d = static_cast<zefStripData*>(g->data);
        return {&d->head, &d->tail, &d->count};
    }
    case zef_pmesh: {
        auto* d = static_cast<zefPmeshData*>(g->data);
        return {&d->vertex_head, &d->vertex_tail, &d->vertex_count};
    }
    default: return {};
    }
}
// A pmesh carries two independent lists in the same data, each with its own head, tail and count.
// Changing its connections leaves the vertex list and count untouched.
zef_node_list<zefVertList> zef_connections_of(zefGeometry* g) {
    if (g->type != zef_pmesh) return {};
    auto* d = static_cast<zefPmeshData*>(g->data);
    return {&d->connection_head, &d->connection_tail, &d->connection_count};
}
// The result holds the addresses of the fields inside the geometry's data, not copies. Writing
// through it changes the geometry, and it must not be used once that data is gone.
zef_node_list<zefSphereNode> zef_spheres_of(zefGeometry* g) {
    if (g->type != zef_spherelist) return {};
    auto* d = static_cast<zefSphereListData*>(g->data);
    return {&d->head, &d->tail, &d->count};
}
zef_node_list<zefLineNode> zef_line_nodes_of(zefGeometry* g) {
    if (g->type != zef_line) return {};
    auto* d = static_cast<zefLineData*>(g->data);
    return {&d->head, &d->tail, &d->count};
}
zef_node_list<zefTextNode> zef_text_nodes_of(zefGeometry* g) {
    if (g->type != zef_text) return {};
    auto* d = static_cast<zefTextData*>(g->data);
    return {&d->head, &d->tail, &d->count};
}

// In these bindings the head and the tail have the same type, so the compiler won't notice if they
// are swapped or if one belongs to another list of that type. Check the three member pointers
// against each other when adding a kind.
int zefUnlinkTexture(zefTexture* t) {
    return unlink_record(t, &zefTexture::file, &zefFile::texture_head, &zefFile::texture_tail, "zefUnlinkTexture");
}
int zefUnlinkMaterial(zefMaterial* m) {
    return unlink_record(m, &zefMaterial::file, &zefFile::material_head, &zefFile::material_tail,
                         "zefUnlinkMaterial");
}
int zefUnlinkRamp(zefRamp* r) {
    return unlink_record(r, &zefRamp::file, &zefFile::ramp_head, &zefFile::ramp_tail, "zefUnlinkRamp");
}
int zefUnlinkObject(zefObject* o) {
    return unlink_record(o, &zefObject::file, &zefFile::object_head, &zefFile::object_tail, "zefUnlinkObject");
}
int zefUnlinkLOD(zefLOD* l) {
    return unlink_record(l, &zefLOD::object, &zefObject::lod_head, &zefObject::lod_tail, "zefUnlinkLOD");
}
int zefUnlinkPatch(zefPatch* p) {
    return unlink_record(p, &zefPatch::lod, &zefLOD::patch_head, &zefLOD::patch_tail, "zefUnlinkPatch");
}
int zefUnlinkGeometry(zefGeometry* g) {
    return unlink_record(g, &zefGeometry::patch, &zefPatch::geometry_head, &zefPatch::geometry_tail,
                         "zefUnlinkGeometry");
}

// For textures, materials and ramps the first and next lookups report in form B; objects, LODs,
// patches and geometry use form A. The previous lookups use form A for every kind.
zefTexture* zefGetFrstTexture(zefFile* f) { return first_of(f, &zefFile::texture_head, "zefGetFrstTexture", zef_form::B); }
zefTexture* zefGetNextTexture(zefTexture* t) { return next_of(t, "zefGetNextTexture", zef_form::B); }
zefTexture* zefGetPrevTexture(zefTexture* t) {
    return previous_of(t, &zefTexture::file, &zefFile::texture_head, "zefGetPrevTexture");
}
zefMaterial* zefGetFrstMaterial(zefFile* f) {
    return first_of(f, &zefFile::material_head, "zefGetFrstMaterial", zef_form::B);
}
zefMaterial* zefGetNextMaterial(zefMaterial* m) { return next_of(m, "zefGetNextMaterial", zef_form::B); }
zefMaterial* zefGetPrevMaterial(zefMaterial* m) {
    return previous_of(m, &zefMaterial::file, &zefFile::material_head, "zefGetPrevMaterial");
}
zefRamp* zefGetFrstRamp(zefFile* f) { return first_of(f, &zefFile::ramp_head, "zefGetFrstRamp", zef_form::B); }
zefRamp* zefGetNextRamp(zefRamp* r) { return next_of(r, "zefGetNextRamp", zef_form::B); }
zefRamp* zefGetPrevRamp(zefRamp* r) { return previous_of(r, &zefRamp::file, &zefFile::ramp_head, "zefGetPrevRamp"); }
zefObject* zefGetFrstObject(zefFile* f) { return first_of(f, &zefFile::object_head, "zefGetFrstObject", zef_form::A); }
zefObject* zefGetNextObject(zefObject* o) { return next_of(o, "zefGetNextObject", zef_form::A); }
zefObject* zefGetPrevObject(zefObject* o) {
    return previous_of(o, &zefObject::file, &zefFile::object_head, "zefGetPrevObject");
}
zefLOD* zefGetFrstLOD(zefObject* o) { return first_of(o, &zefObject::lod_head, "zefGetFrstLOD", zef_form::A); }
zefLOD* zefGetNextLOD(zefLOD* l) { return next_of(l, "zefGetNextLOD", zef_form::A); }
zefLOD* zefGetPrevLOD(zefLOD* l) { return previous_of(l, &zefLOD::object, &zefObject::lod_head, "zefGetPrevLOD"); }
zefPatch* zefGetFrstPatch(zefLOD* l) { return first_of(l, &zefLOD::patch_head, "zefGetFrstPatch", zef_form::A); }
zefPatch* zefGetNextPatch(zefPatch* p) { return next_of(p, "zefGetNextPatch", zef_form::A); }
zefPatch* zefGetPrevPatch(zefPatch* p) { return previous_of(p, &zefPatch::lod, &zefLOD::patch_head, "zefGetPrevPatch"); }
zefGeometry* zefGetFrstGeometry(zefPatch* p) {
    return first_of(p, &zefPatch::geometry_head, "zefGetFrstGeometry", zef_form::A);
}
zefGeometry* zefGetNextGeometry(zefGeometry* g) { return next_of(g, "zefGetNextGeometry", zef_form::A); }
zefGeometry* zefGetPrevGeometry(zefGeometry* g) {
    return previous_of(g, &zefGeometry::patch, &zefPatch::geometry_head, "zefGetPrevGeometry");
}

// The three find functions check only the file; the name goes to the string comparison as given.
// The adds in zef_materials.cpp use these lookups to detect a name that is already taken.
zefTexture* zefFindTexture(zefFile* f, const char* name) {
    if (!f) {
        zef_form_message("zefFindTexture", zef_form::A, false);
        return nullptr;
    }
    return find_named(f->texture_head, name);
}
zefMaterial* zefFindMaterial(zefFile* f, const char* name) {
    if (!f) {
        zef_form_message("zefFindMaterial", zef_form::A, false);
        return nullptr;
    }
    return find_named(f->material_head, name);
}
zefRamp* zefFindRamp(zefFile* f, const char* name) {
    if (!f) {
        zef_form_message("zefFindRamp", zef_form::A, false);
        return nullptr;
    }
    return find_named(f->ramp_head, name);
}
// Gives the same result as zefFindMaterial and differs only in the message form for a null file.
zefMaterial* zefGetMaterial(zefFile* f, const char* name) {
    if (!f) {
        zef_form_message("zefGetMaterial", zef_form::B, false);
        return nullptr;
    }
    return find_named(f->material_head, name);
}

// The LOD goes to the end of the object's list. If it already belongs to an object, even this one,
// it is unlinked first, because one next field can serve only one list.
int zefAddLOD(zefObject* object, zefLOD* lod) {
    if (!object || !lod) {
        zef_form_message("zefAddLOD", zef_form::A, true);
        return 1;
    }
    if (lod->object) zefUnlinkLOD(lod);
    // A LOD that had no object skipped the unlink, so its link may still hold an old value. The
    // new member becomes the tail, and a leftover link there would let a walk run on past the end.
    lod->next = nullptr;
    zef_chain::append(object->lod_head, object->lod_tail, lod);
    lod->object = object;
    return 0;
}

// Follows the same steps as zefAddLOD: detach, clear the link, append, and set the owner last.
// Without the owner pointer a later unlink would take the geometry for a free one and leave it in
// the patch's list.
int zefAddGeometry(zefPatch* patch, zefGeometry* geometry) {
    if (!patch || !geometry) {
        zef_form_message("zefAddGeometry", zef_form::A, true);
        return 1;
    }
    if (geometry->patch) zefUnlinkGeometry(geometry);
    geometry->next = nullptr;
    zef_chain::append(patch->geometry_head, patch->geometry_tail, geometry);
    geometry->patch = patch;
    return 0;
}

zefVertex* zefGetVertexHead(zefGeometry* g, zefVertex** tail) { return node_head(g, tail, "zefGetVertexHead"); }
zefVertList* zefGetVertListHead(zefGeometry* g, zefVertList** tail) { return node_head(g, tail, "zefGetVertListHead"); }
zefSphereNode* zefGetSphereListHead(zefGeometry* g, zefSphereNode** tail) {
    return node_head(g, tail, "zefGetSphereListHead");
}
zefLineNode* zefGetLineListHead(zefGeometry* g, zefLineNode** tail) { return node_head(g, tail, "zefGetLineListHead"); }
zefTextNode* zefGetTextListHead(zefGeometry* g, zefTextNode** tail) { return node_head(g, tail, "zefGetTextListHead"); }

// The node type can't be deduced from the arguments of the count functions, since they take only a
// geometry, so it is spelled out in each binding.
int zefIncVertexCount(zefGeometry* g, int n) { return increment_count<zefVertex>(g, n, "zefIncVertexCount"); }
int zefIncVertListCount(zefGeometry* g, int n) { return increment_count<zefVertList>(g, n, "zefIncVertListCount"); }
int zefIncSphereNodeCount(zefGeometry* g, int n) {
    return increment_count<zefSphereNode>(g, n, "zefIncSphereNodeCount");
}
int zefIncLineNodeCount(zefGeometry* g, int n) { return increment_count<zefLineNode>(g, n, "zefIncLineNodeCount"); }
int zefIncTextNodeCount(zefGeometry* g, int n) { return increment_count<zefTextNode>(g, n, "zefIncTextNodeCount"); }
int zefGetVertexCount(zefGeometry* g) { return count_of<zefVertex>(g, "zefGetVertexCount"); }
int zefGetVertListCount(zefGeometry* g) { return count_of<zefVertList>(g, "zefGetVertListCount"); }
int zefGetSphereNodeCount(zefGeometry* g) { return count_of<zefSphereNode>(g, "zefGetSphereNodeCount"); }
int zefGetLineNodeCount(zefGeometry* g) { return count_of<zefLineNode>(g, "zefGetLineNodeCount"); }
int zefGetTextNodeCount(zefGeometry* g) { return count_of<zefTextNode>(g, "zefGetTextNodeCount"); }

// The index starts at 0: for A, B, C an n of 2 steps twice and returns C, while 3 runs off the end
// and returns null. Each call walks from the head, so a loop over all indices takes quadratic
// time; following next is cheaper.
zefVertex* zefGetNthVertex(zefGeometry* g, int n) {
    if (!g) {
        zef_form_message("zefGetNthVertex", zef_form::A, false);
        return nullptr;
    }
    if (n < 0) return nullptr;
    zefVertex* at = zefGetVertexHead(g, nullptr);
    for (; at && n > 0; --n) at = at->next;
    return at;
}

int zefUnlinkVertex(zefVertex* v) { return unlink_node(v, "zefUnlinkVertex"); }
// The warning does not stop the add. A null vertex is passed on so that add_node reports it and
// returns 1. Messages from add_node carry the spelling zefAddVERTEX.
int zefAddVertex(zefGeometry* g, zefVertex* v) {
    // A vertex in a list loses its next link when the add unlinks it.
    if (v && !v->geometry && v->next) zef_say("Warning: zefAddVertex, vertex->next not NULL");
    return add_node(g, v, "zefAddVERTEX");
}
zefVertex* zefGetFrstVERTEX(zefGeometry* g) { return first_node<zefVertex>(g, "zefGetFrstVERTEX"); }
zefVertex* zefGetNextVERTEX(zefVertex* v) { return next_of(v, "zefGetNextVERTEX", zef_form::A); }
zefVertex* zefGetPrevVERTEX(zefVertex* v) { return previous_node(v, "zefGetPrevVERTEX"); }
int zefUnlinkVERTLIST(zefVertList* c) { return unlink_node(c, "zefUnlinkVERTLIST"); }
int zefAddVERTLIST(zefGeometry* g, zefVertList* c) { return add_node(g, c, "zefAddVERTLIST"); }
zefVertList* zefGetFrstVertList(zefGeometry* g) { return first_node<zefVertList>(g, "zefGetFrstVertList"); }
zefVertList* zefGetNextVertList(zefVertList* c) { return next_of(c, "zefGetNextVertList", zef_form::A); }
zefVertList* zefGetPrevVertList(zefVertList* c) { return previous_node(c, "zefGetPrevVertList"); }
int zefUnlinkSphereNode(zefSphereNode* s) { return unlink_node(s, "zefUnlinkSphereNode"); }
int zefAddSphere(zefGeometry* g, zefSphereNode* s) { return add_node(g, s, "zefAddSphere"); }
zefSphereNode* zefGetFrstSphere(zefGeometry* g) { return first_node<zefSphereNode>(g, "zefGetFrstSphere"); }
zefSphereNode* zefGetNextSphere(zefSphereNode* s) { return next_of(s, "zefGetNextSphere", zef_form::A); }
zefSphereNode* zefGetPrevSphereNode(zefSphereNode* s) { return previous_node(s, "zefGetPrevSphereNode"); }
int zefUnlinkLineNode(zefLineNode* n) { return unlink_node(n, "zefUnlinkLineNode"); }
int zefAddLine(zefGeometry* g, zefLineNode* n) { return add_node(g, n, "zefAddLine"); }
zefLineNode* zefGetFrstLine(zefGeometry* g) { return first_node<zefLineNode>(g, "zefGetFrstLine"); }
zefLineNode* zefGetNextLine(zefLineNode* n) { return next_of(n, "zefGetNextLine", zef_form::A); }
zefLineNode* zefGetPrevLineNode(zefLineNode* n) { return previous_node(n, "zefGetPrevLineNode"); }
int zefUnlinkTextNode(zefTextNode* n) { return unlink_node(n, "zefUnlinkTextNode"); }
int zefAddText(zefGeometry* g, zefTextNode* n) { return add_node(g, n, "zefAddText"); }
zefTextNode* zefGetFrstText(zefGeometry* g) { return first_node<zefTextNode>(g, "zefGetFrstText"); }
zefTextNode* zefGetNextText(zefTextNode* n) { return next_of(n, "zefGetNextText", zef_form::A); }
zefTextNode* zefGetPrevTextNode(zefTextNode* n) { return previous_node(n, "zefGetPrevTextNode"); }

// New entries go in at the head: after pushing A and then B, the head is B and the tail is A. The
// same key may be pushed more than once. Returns 1 for a null list or when memory runs out.
int zefKeyPush(zefKeyList* list, void* key) {
    auto* entry = new (std::nothrow) zefKeyEntry;
    if (!list || !entry) {
        // The entry is allocated before the list is checked, so it must be released here when only
        // the list was null. Deleting a null entry does nothing.
        delete entry;
        return 1;
    }
    entry->key = key;
    entry->next = list->head;
    if (list->head) list->head->previous = entry;
    list->head = entry;
    if (!list->tail) list->tail = entry;
    return 0;
}

// Compares the key pointers themselves, not what they point to. With repeated keys the one pushed
// last is found first.
zefKeyEntry* zefKeyFind(zefKeyList* list, void* key) {
    for (zefKeyEntry* at = list ? list->head : nullptr; at; at = at->next)
        if (at->key == key) return at;
    return nullptr;
}

// Removes the given entry, which need not be the newest. The entry must belong to this list, since
// this isn't checked and its end pointers are changed. The entry is freed, but what the key points
// to is left to the caller.
void* zefKeyPop(zefKeyList* list, zefKeyEntry* entry) {
    if (!list || !entry) return nullptr;
    // An entry without a neighbour on one side is that end of the list, so the list's own pointer
    // moves instead. For a single entry both lines take that path, and head and tail become null.
    if (entry->previous) entry->previous->next = entry->next; else list->head = entry->next;
    if (entry->next) entry->next->previous = entry->previous; else list->tail = entry->previous;
    void* key = entry->key;
    delete entry;
    return key;
}
