#pragma once
// Node lists that stay on the host. The edits that also reach the board
// (add_item, remove_item) are built on these.
#include "nodes.h"

void init_list(gex_list* entry, gex_node* node);
void init_superlist(gex_node* owner, gex_superlist* list);
// A fresh entry for the node, or NULL when memory runs out.
gex_list* new_list(gex_node* node);
void delete_list_entry(gex_list* entry);

gex_node* get_first(gex_superlist* list);
gex_node* get_next(gex_superlist* list);
// The node's entry and its 0-based position, or NULL (index untouched).
gex_list* find_item(gex_superlist* list, const gex_node* node, int* index);

// Unlinks an entry. When it is the cursor, the cursor steps back to the
// entry before it, so a following get_next yields the entry after the
// removed one (and a removed head leaves no cursor); it never dangles.
// An entry that is not linked into this list is left alone.
void unlink_superlist_item(gex_superlist* list, gex_list* entry);
void bunlink_superlist_item(gex_superlist* list, gex_list* entry);

// Frees every entry of a list (the items stay, no longer held by it).
void clear_superlist(gex_superlist* list);
