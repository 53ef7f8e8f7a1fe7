/*
 * Keeps doubly linked lists of entries that point at nodes they do not own, with one cursor per
 * list, last_accessed. get_first sets the cursor to the head and get_next moves it on, so a list
 * supports one walk at a time. Entries come from new_list and are freed by delete_list_entry or
 * clear_superlist.
 */
#include "node_lists.h"

#include <algorithm>
#include <new>

#include "warn.h"

void init_list(gex_list* entry, gex_node* node) {
    if (!entry) {
        gex_node_report(gex_warn_warn, "Attempt to init NULL list\n");
        return;
    }
    entry->next = nullptr;
    entry->prev = nullptr;
    entry->item = node;
    entry->type_check = node ? node->type_check : gex_type_error;
}

void init_superlist(gex_node* owner, gex_superlist* list) {
    if (!list) {
        gex_node_report(gex_warn_warn, "Attempt to init NULL superlist\n");
        return;
    }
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

// Does not unlink: an entry still in a list must go through unlink_superlist_item first, or its
// neighbours keep pointing at freed memory.
void delete_list_entry(gex_list* entry) { delete entry; }

gex_node* get_first(gex_superlist* list) {
    if (!list) {
        gex_node_report(gex_warn_warn, "Attempt to get first on NULL superlist\n");
        return nullptr;
    }
    list->last_accessed = list->head;
    return list->head ? list->head->item : nullptr;
}

// For a list of A and B, get_first and two calls of this give A, B, NULL; the cursor is then null,
// so one more call reports a warning.
gex_node* get_next(gex_superlist* list) {
    if (!list || !list->last_accessed) {
        gex_node_report(gex_warn_warn, "Attempt to get next on NULL superlist\n");
        return nullptr;
    }
    list->last_accessed = list->last_accessed->next;
    return list->last_accessed ? list->last_accessed->item : nullptr;
}

// Leaves the cursor alone, so it can be used during a walk. A node listed twice yields its first
// entry.
gex_list* find_item(gex_superlist* list, const gex_node* node, int* index) {
    if (!list) {
        gex_node_report(gex_warn_warn, "Attempt to find item in NULL superlist\n");
        return nullptr;
    }
    int position = 0;
    for (gex_list* entry = list->head; entry; entry = entry->next, ++position) {
        if (entry->item == node) {
            if (index) *index = position;
            return entry;
        }
    }
    return nullptr;
}

namespace {

// Whether the entry's neighbours (or the list's ends) point back at it. An
// entry of another list, or one already unlinked, fails this; unlinking it
// would cut this list's head or tail loose.
bool linked_into(const gex_superlist* list, const gex_list* entry) {
    const bool front_ok = entry->prev ? entry->prev->next == entry : list->head == entry;
    const bool back_ok = entry->next ? entry->next->prev == entry : list->tail == entry;
    return front_ok && back_ok;
}

}  // namespace

// Neither frees the entry nor touches the item's held_by; both are left to the caller.
void unlink_superlist_item(gex_superlist* list, gex_list* entry) {
    if (!list || !entry || !linked_into(list, entry)) return;
    // Has to run while entry->prev is still set.
    if (list->last_accessed == entry) list->last_accessed = entry->prev;
    if (entry->prev)
        entry->prev->next = entry->next;
    else
        list->head = entry->next;
    if (entry->next)
        entry->next->prev = entry->prev;
    else
        list->tail = entry->prev;
    // With both links null and head no longer at the entry, a second unlink fails linked_into and
    // changes nothing.
    entry->next = nullptr;
    entry->prev = nullptr;
}

void bunlink_superlist_item(gex_superlist* list, gex_list* entry) { unlink_superlist_item(list, entry); }

void clear_superlist(gex_superlist* list) {
    if (!list) return;
    gex_list* entry = list->head;
    while (entry) {
        gex_list* next = entry->next;
        // The item no longer sits in this list: a later delete of it must
        // not look for it here (the list may be gone by then).
        if (entry->item) {
            // One held_by record goes for each entry, so a node listed twice loses both.
            auto& held = entry->item->held_by;
            auto it = std::find(held.begin(), held.end(), list);
            if (it != held.end()) held.erase(it);
        }
        delete entry;
        entry = next;
    }
    list->head = list->tail = list->last_accessed = nullptr;
}
