#pragma once
// Node lists that stay on the host. The edits that also tell the board
// (add_item, remove_item) are in node_creation.h.
#include "lib94/nodes/nodes.h"

namespace gex94 {

void init_list(gex_list* entry, gex_node* node);
void init_superlist(gex_node* owner, gex_superlist* list);
// A fresh entry for the node, or NULL when memory runs out.
gex_list* new_list(gex_node* node);

gex_node* get_first(gex_superlist* list);
gex_node* get_next(gex_superlist* list);
gex_list* find_item(gex_superlist* list, const gex_node* node);

// Unlinks an entry, keeping head, tail and the neighbours' links right. When
// the entry is the cursor, the cursor steps back to the entry before it, so
// it never points at an entry that is freed afterwards.
void unlink_superlist_item(gex_superlist* list, gex_list* entry);

// Frees every entry (the items stay).
void clear_superlist(gex_superlist* list);

}  // namespace gex94
