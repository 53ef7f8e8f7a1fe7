#pragma once
// Creating and freeing nodes and the list edits that also tell the board.
#include "lib94/nodes/node_init.h"
#include "lib94/nodes/nodes.h"

namespace gex94 {

// Creates a node of type `type`: binds its board operations, creates the
// board twin, runs `init`, and flushes, so that the first image carries the
// defaults. `size` must be the type's size in the current edition. NULL when
// the node cannot be allocated or the size or type does not name a node.
// Does not look at gex_ok_flag.
gex_node* new_node(int size, gex94_TYPE type, gex_node_init init);

// Deletes the twin and frees the node when nothing counts a reference on it
// (result 0); otherwise keeps it and returns the remaining count.
int free_node(gex_node* node);

// Appends the node to the list and tells the board. A NULL list latches; a
// NULL node (as the creators give while the library is latched) changes
// nothing.
void add_item(gex_superlist* list, gex_node* node);
// Removes the node's entry and tells the board.
void remove_item(gex_superlist* list, gex_node* node);

// True the first time a delete asks for the node: the references it holds
// are dropped then, and never again.
bool take_reference_drop(gex_node* node);

// A fresh nonzero number for a node's host_id.
std::uint32_t next_host_id();

}  // namespace gex94
