#pragma once
// The five board operations of every node type, bound into the node header,
// and the create, delete and flush requests they send.
#include "lib94/nodes/nodes.h"

namespace gex94 {

// Chooses the operation set of the node's type code and binds it. A NULL
// node ends the program.
void gex_bind_functions(gex_node* node);
void gex_bind(gex_node* node, gex_node_op create, gex_node_op delete_, gex_node_op flush, gex_node_op hide,
              gex_node_op unhide);

// Creates the twin; its handle lands in `remote`. A reply with another action
// ends the program.
void hyperloom_create(gex_node* node);
void hyperloom_delete(gex_node* node);
// Sends `size` - 32 bytes of the node's image from `remote` on.
void hyperloom_flush(gex_node* node, int size);

// Serial numbers of local-only nodes start again at 1 (tests).
void reset_local_serials();

}  // namespace gex94
