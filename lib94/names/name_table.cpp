/*
 * Finds nodes by name through hashed buckets of name entries, each holding a string and a
 * reference to a node. gex_NameNode makes an entry, fills it and adds it; the string has to be set
 * before the add, because it decides the bucket. Lookups hash the name in the same way and walk
 * that one bucket. The table's hold on an entry is an ordinary list reference, which keeps the
 * entry alive until it is removed or the table is cleared.
 */
#include "lib94/names/name_table.h"

#include <array>
#include <cstring>

#include "lib94/api/node_access.h"
#include "lib94/nodes/node_lists.h"

namespace gex94 {

using namespace api;

namespace {

// Buckets have no owner node: nothing of the table reaches the board.
std::array<gex_superlist, name_buckets> buckets{};

// The name must not be empty, as the hash would read index -1. "door" takes 'd' (100), 'o' at
// index 1 (111) and 'r' (114): 325 & 15 gives bucket 5.
gex_superlist* bucket_of(const std::string& name) {
    return &buckets[static_cast<std::size_t>(name_bucket_number(name.c_str(), static_cast<int>(name.size())))];
}

gex_node* lookup(const char* name, bool typed, int type) {
    if (!library_ok()) return nullptr;
    // An empty name names nothing; it is no error.
    if (name && !name[0]) return nullptr;
    // A NULL name gets this far, and gex_HashName latches the error for it.
    gex_superlist* bucket = gex_HashName(name);
    for (gex_node* n = get_first(bucket); n; n = get_next(bucket)) {
        const auto* entry = static_cast<const gex_NAMEENTRY*>(n);
        // Different names can share a bucket, so the string is compared as well. Entries whose
        // node has been let go are passed over.
        if (entry->name != name || !entry->named_node) continue;
        // A node of the wrong type does not end the search; a later entry with the same name may
        // have the right one.
        if (typed && entry->named_node->type_check != type) continue;
        return entry->named_node;
    }
    return nullptr;
}

}  // namespace

gex_superlist* gex_HashName(const char* name) {
    if (!library_ok()) return nullptr;
    if (!name) {
        gex_latch_error("Attempt to hash NULL name\n");
        return nullptr;
    }
    if (!name[0]) {
        gex_latch_error("Attempt to hash empty name\n");
        return nullptr;
    }
    return &buckets[static_cast<std::size_t>(name_bucket_number(name, static_cast<int>(std::strlen(name))))];
}

// Entries that were in the table are let go as by gex_ClearNameTable rather
// than lost with their list entries.
void gex_InitNameTable() {
    if (library_ok()) gex_ClearNameTable();
}

gex_NAMEENTRY* gex_NewName() { return create_node<gex_NAMEENTRY>(gex94_type_nameentry, gex_init_nameentry); }

// The entry lets go of its node at once. If the table still holds the entry, it stays there
// without a node and lookups skip it.
void gex_DeleteName(gex_NAMEENTRY* entry) {
    delete_node(entry, "Attempt to delete NULL name\n", [](gex_node* node) {
        move_reference(static_cast<gex_NAMEENTRY*>(node)->named_node, static_cast<gex_node*>(nullptr));
    });
}

void gex_SetNameString(gex_NAMEENTRY* entry, const char* s) {
    if (!usable(entry, "Attempt to SetNameString on NULL name\n")) return;
    // A NULL string is stored as an empty one, which gex_AddNameToTable refuses.
    entry->name = s ? s : "";
}

void gex_SetNameNode(gex_NAMEENTRY* entry, gex_node* node) {
    if (!usable(entry, "Attempt to SetNameNode on NULL name\n")) return;
    move_reference(entry->named_node, node);
}

void gex_AddNameToTable(gex_NAMEENTRY* entry) {
    if (!library_ok()) return;
    if (!entry || entry->name.empty()) {
        gex_latch_error("Attempt to add name with NULL string to name table\n");
        return;
    }
    add_item(bucket_of(entry->name), entry);
}

void gex_RemoveNameFromTable(gex_NAMEENTRY* entry) {
    if (!entry || entry->name.empty()) {
        gex_latch_error("Attempt to remove name with NULL string from name table\n");
        return;
    }
    // The bucket is worked out from the present string. If the string was changed after the add,
    // the search may run in another bucket and latch a "not found" error. The entry itself is not
    // freed here.
    remove_item(bucket_of(entry->name), entry);
}

void gex_NameNode(gex_node* node, const char* name) {
    if (!library_ok()) return;
    if (!node || !name) {
        gex_latch_error("Attempt to name NULL node\n");
        return;
    }
    gex_NAMEENTRY* entry = gex_NewName();
    if (!entry) return;
    gex_SetNameNode(entry, node);
    gex_SetNameString(entry, name);
    gex_AddNameToTable(entry);
}

gex_node* gex_LookupNode(const char* name) { return lookup(name, false, 0); }
gex_node* gex_LookupTypedNode(int type, const char* name) { return lookup(name, true, type); }

void gex_ClearNameTable() {
    for (gex_superlist& bucket : buckets) {
        gex_list* e = bucket.head;
        while (e) {
            // Read before the delete below, which destroys the entry that holds the link.
            gex_list* next = e->next;
            auto* entry = static_cast<gex_NAMEENTRY*>(e->item);
            delete e;
            if (entry) {
                drop_reference(entry);
                // The table's reference is gone; the entry is freed unless the
                // application holds another. The delete runs even while the
                // library is latched.
                move_reference(entry->named_node, static_cast<gex_node*>(nullptr));
                free_node(entry);
            }
            e = next;
        }
        // The head and tail still point to deleted entries, so the bucket has to be reset before
        // its next use.
        init_superlist(nullptr, &bucket);
    }
}

}  // namespace gex94
