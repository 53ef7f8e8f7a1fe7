/*
 * Keeps doubly linked lists of nodes with one built-in cursor each, last_accessed. A walk starts
 * with get_first and goes on with get_next until NULL. Because the cursor lives in the list, two
 * walks over the same list disturb each other. Entries belong to the list; the nodes they point at
 * do not.
 */
#include "lib94/nodes/node_lists.h"

#include <new>

#include "lib94/nodes/library_state.h"

namespace gex94 {

void init_list(gex_list* entry, gex_node* node) {
    if (!entry) {
        gex_latch_error("Attempt to init NULL list\n");
        return;
    }
    entry->item = node;
    entry->type_check = node ? node->type_check : 0;
    entry->next = nullptr;
    entry->prev = nullptr;
}

void init_superlist(gex_node* owner, gex_superlist* list) {
    if (!list) {
        gex_latch_error("Attempt to init NULL superlist\n");
        return;
    }
    // Forgets existing entries without freeing them; use clear_superlist first on a list that may
    // hold some.
    list->gexnode = owner;
    list->last_accessed = nullptr;
    list->head = nullptr;
    list->tail = nullptr;
}

gex_list* new_list(gex_node* node) {
    gex_list* entry = new (std::nothrow) gex_list;
    if (entry) init_list(entry, node);
    return entry;
}

gex_node* get_first(gex_superlist* list) {
    if (!list) {
        gex_latch_error("Attempt to get first on NULL superlist\n");
        return nullptr;
    }
    list->last_accessed = list->head;
    return list->head ? list->head->item : nullptr;
}

gex_node* get_next(gex_superlist* list) {
    if (!list || !list->last_accessed) {
        gex_latch_error("Attempt to get next on NULL superlist\n");
        return nullptr;
    }
    // Stepping past the last entry leaves the cursor null, so one more call latches the error
    // above.
    list->last_accessed = list->last_accessed->next;
    return list->last_accessed ? list->last_accessed->item : nullptr;
}

gex_list* find_item(gex_superlist* list, const gex_node* node) {
    if (!list) {
        gex_latch_error("Attempt to find item in NULL superlist\n");
        return nullptr;
    }
    // Compares addresses and returns the first match; the cursor does not move.
    for (gex_list* e = list->head; e; e = e->next)
        if (e->item == node) return e;
    return nullptr;
}

void unlink_superlist_item(gex_superlist* list, gex_list* entry) {
    if (!list || !entry) return;
    // With A, B, C and the cursor on B, it moves to A, so get_next gives C.
    if (list->last_accessed == entry) list->last_accessed = entry->prev;
    if (entry->prev)
        entry->prev->next = entry->next;
    else if (list->head == entry)
        list->head = entry->next;
    if (entry->next)
        entry->next->prev = entry->prev;
    else if (list->tail == entry)
        list->tail = entry->prev;
    // The entry is only detached; freeing it is left to the caller.
    entry->next = nullptr;
    entry->prev = nullptr;
}

s_gexsuperlist::~s_gexsuperlist() { clear_superlist(this); }

void clear_superlist(gex_superlist* list) {
    if (!list) return;
    for (gex_list* e = list->head; e;) {
        gex_list* next = e->next;
        delete e;
        e = next;
    }
    // The cursor is reset too, as its entry is gone; the owner stays.
    list->head = list->tail = list->last_accessed = nullptr;
}

}  // namespace gex94
