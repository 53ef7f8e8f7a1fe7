#pragma once
// Creating and freeing nodes and the list edits that also tell the board.
#include "lib94/nodes/node_init.h"
#include "lib94/nodes/nodes.h"

#include <cstddef>

namespace gex94 {

// Creates a node of type `type`: binds its board operations, creates the
// board twin, runs `init`, and flushes, so that the first image carries the
// defaults. `size` must be the type's size in the current edition. NULL when
// the node cannot be allocated or the size or type does not name a node.
// Does not look at gex_ok_flag.
gex_node* new_node(int size, gex94_TYPE type, gex_node_init init);

// Deletes the twin and frees the node when nothing counts a reference on it
// (result 0): the entries of the lists it owns go with it and their members
// count one reference fewer. Otherwise keeps it and returns the remaining
// count.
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

// One counted reference less on `node`, when there is one: a count never
// goes below 0.
void drop_reference(gex_node* node);

// The common form of every gex_DeleteX: nothing while the library is not OK
// (result -1); a NULL node latches `null_message` (-1); otherwise the node is
// unhidden if hidden, `drop` drops the references it holds (on the first
// delete only: a node kept by other references may be deleted again), a
// texture map's texels are freed, and free_node's result is returned. Every
// gex_DeleteX of the interface goes through here.
int delete_node(gex_node* node, const char* null_message, void (*drop)(gex_node* node));

// Live nodes by host id: the numbers that messages print stand for these.
gex_node* node_from_id(std::uint32_t host_id);
std::size_t live_node_count();
// Frees a node without telling the board (host memory that the board already
// holds a copy of, or the end of a test); its id names nothing afterwards.
void release_node(gex_node* node);
// Releases every live node (tests).
void release_all_nodes();

}  // namespace gex94
