#pragma once
// The node operations that also reach the board: creation with the board
// twin and its first image, deletion, and list edits mirrored at once.
#include <cstddef>

#include "node_init.h"
#include "nodes.h"

// A node of type `tag` with its twin on the board and its first image sent,
// registered under a fresh host id; NULL when the tag is not a node type
// (nothing is created or sent) or memory runs out.
gex_node* new_node(std::size_t size, gex_TYPE tag, gex_node_initialiser init);
// Takes the node out of every list, DCS chain, DCS tree and hierarchy that
// still holds it (telling the board), deletes its twin and frees it. 0.
int free_node(gex_node* node);

// Appends the node to the list and tells the board; 1, or 0 for a NULL list,
// a NULL node or a failed allocation (nothing sent).
int add_item(gex_superlist* list, gex_node* node);
// Removes the node's entry and tells the board; 1, or 0 when it is absent
// (nothing sent).
int remove_item(gex_superlist* list, gex_node* node);
