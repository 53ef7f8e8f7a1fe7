/*
 * Creates and frees nodes and edits superlists, keeping the host's structures in step with their
 * twins. A list entry points to its node and the node's held_by names the list, once per entry, so
 * both sides have to change together.
 */
#include "node_edit.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "build_profile.h"
#include "node_layout.h"
#include "node_lists.h"
#include "node_references.h"
#include "node_registry.h"
#include "node_types.h"
#include "scene.h"
#include "warn.h"
#include "lib/link/gex_host.h"
#include "lib/link/ghost_requests.h"

gex_node* new_node(std::size_t size, gex_TYPE tag, gex_node_initialiser init) {
    // A tag outside the node types is reported and still gets its twin: a
    // bare node whose image is zero behind its header words.
    const bool known = tag >= gex_type_scene && tag <= gex_type_ramp;
    if (!known) std::printf("Deeply erroneous - cant create type 0x%x\n", static_cast<unsigned>(gex_wire_tag(tag)));
    gex_node* node = known ? gex_allocate_node(tag) : new (std::nothrow) gex_node;
    if (!node) {
        std::printf("Failed to allocate space in new_node\n");
        return nullptr;
    }
    node->type_check = tag;
    if (known && init) init(node);
    // Cleared after the initialiser has run, so a new node starts without an application word
    // whatever init did.
    node->app_specific = nullptr;
    gex::register_node(node);
    // The twin has to exist before the flush can fill it with the first size bytes of the node's
    // image.
    hyperloom_create(node);
    hyperloom_flush(node, static_cast<int>(size));
    return node;
}

int free_node(gex_node* node) {
    if (!node) return 0;
    // Lists and other nodes let go of the node while it and its twin still exist; the memory goes
    // last, as each step before it still uses the pointer.
    gex::detach_node(node);
    gex::forget_references_to(node);
    hyperloom_delete(node);
    gex::unregister_node(node);
    delete node;
    return 0;
}

int add_item(gex_superlist* list, gex_node* node) {
    if (!list) {
        gex_node_report(gex_warn_warn, "Attempt to add to NULL superlist\n");
        return 0;
    }
    // An empty entry would read as the end of the list to every walk and
    // leave the board's list with a handle it never made.
    if (!node) {
        gex_node_report(gex_warn_warn, "Attempt to add NULL node to superlist\n");
        return 0;
    }
    // Allocated before the request is sent, so a failed allocation leaves both lists as they were.
    gex_list* entry = new_list(node);
    if (!entry) return 0;
    ghost_gex_add_list_item(list, node);
    entry->prev = list->tail;
    entry->next = nullptr;
    if (list->tail)
        list->tail->next = entry;
    else
        list->head = entry;
    list->tail = entry;
    // Adding the same node twice records the list twice.
    node->held_by.push_back(list);
    return 1;
}

int remove_item(gex_superlist* list, gex_node* node) {
    if (!list) {
        gex_node_report(gex_warn_warn, "Attempt to remove from NULL superlist\n");
        return 0;
    }
    int index = 0;
    gex_list* entry = find_item(list, node, &index);
    if (!entry) {
        gex_node_report(gex_warn_warn, "item 0x%x not found in list\n", node ? node->host_id : 0u);
        return 0;
    }
    ghost_gex_remove_list_item(list, node);
    unlink_superlist_item(list, entry);
    delete_list_entry(entry);
    if (node) {
        auto& held = node->held_by;
        // Erases a single occurrence, so a node added twice and removed once still names this list
        // once.
        auto it = std::find(held.begin(), held.end(), list);
        if (it != held.end()) held.erase(it);
    }
    return 1;
}
